#pragma once
// The document a patch file is being read into on this thread. Objects are
// linked to their document only when the read ends; until then an object
// that must reach the application while it is read (a hosted plug-in
// calling its host as its state is set) finds it through this.
class DocumentLink;

// Null while no read runs on this thread.
DocumentLink* document_being_read();

// Sets the document for its lifetime and puts the previous one back when it
// ends, also when the read ends with an error.
class ReadingDocumentScope {
public:
    explicit ReadingDocumentScope(DocumentLink* document);
    ~ReadingDocumentScope();
    ReadingDocumentScope(const ReadingDocumentScope&) = delete;
    ReadingDocumentScope& operator=(const ReadingDocumentScope&) = delete;

private:
    DocumentLink* previous_;
};
