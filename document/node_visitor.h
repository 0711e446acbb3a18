#pragma once
// Visitors over the document's objects. A container passes itself and then
// each of its direct children to VisitObject (CContainer::Accept).
class CContainer;
class CDocOb;

class NodeVisitor {
public:
    virtual ~NodeVisitor() = default;
    virtual void VisitNode() {}
    virtual void VisitModule() {}
    virtual void VisitObject(CDocOb* object) {}
};

// The file-update pass: every hosted-library module met reloads when its
// library's file changed. Nested containers are walked too.
class vi_OnFileUpdate : public NodeVisitor {
public:
    // The container and everything inside it.
    void Walk(CContainer& top);
    void VisitObject(CDocOb* object) override;

private:
    CDocOb* accepting_ = nullptr;  // the container whose Accept is running
};
