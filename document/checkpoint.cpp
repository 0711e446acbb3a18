/*
 * Saves and restores the document through one memory buffer; the document pointer must be non-null
 * and outlive these calls.
 */
#include "document/checkpoint.h"

#include <utility>

#include "document/patch_document.h"

Checkpoint::Checkpoint(CKelvortanDocBase* document, std::string name)
    : name_(std::move(name)), document_(document) {
    Save();
}

void Checkpoint::Save() { document_->SaveSnapshot(memory_file_); }

bool Checkpoint::Restore() { return document_->RestoreSnapshot(memory_file_); }
