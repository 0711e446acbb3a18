#include "document/reading_document.h"

namespace {
// Per thread: instances read their documents on several threads at once.
thread_local DocumentLink* t_reading_document = nullptr;
}  // namespace

DocumentLink* document_being_read() { return t_reading_document; }

ReadingDocumentScope::ReadingDocumentScope(DocumentLink* document) : previous_(t_reading_document) {
    t_reading_document = document;
}

ReadingDocumentScope::~ReadingDocumentScope() { t_reading_document = previous_; }
