#pragma once
// Objects that the GUI thread refreshes on request (the application's
// pending list calls Refresh once per request).
class Refreshable {
public:
    virtual ~Refreshable() = default;
    virtual void Refresh() = 0;
};
