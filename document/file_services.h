#pragma once
// The application's file services as documents and engine modules use
// them: names made into paths, files opened from disk or else from the
// patch's embedded files, and the file dialog. The plug-in's application
// hands out its own; tests give theirs.
#include <cstdint>
#include <memory>
#include <string>

class CFile;

class FileServices {
public:
    virtual ~FileServices() = default;
    // The name with the default extension added when it has none and the
    // file type's folder in front when it is relative.
    virtual std::string ResolveFileName(const std::string& name, const std::string& default_extension) const = 0;
    // The resolved file on disk, else an embedded file of that file name as
    // a memory file, else null.
    virtual std::unique_ptr<CFile> OpenEmbeddedOrDiskFile(const std::string& name,
                                                          const std::string& default_extension,
                                                          uint32_t open_flags) const = 0;
    // The open (or save) dialog for the file type; true with the chosen
    // path when confirmed.
    virtual bool BrowseForFile(bool open, const std::string& extension, std::string& path) = 0;
    // The same dialog for a file outside the patch (a hosted plug-in's):
    // true with the full path of the file chosen.
    virtual bool BrowseForFullPath(bool open, const std::string& extension, std::string& path) {
        if (!BrowseForFile(open, extension, path)) return false;
        path = ResolveFileName(path, extension);
        return true;
    }
    // The folder picker, starting in the folder `path` names; true with the
    // chosen folder (ending with a backslash) when confirmed. Without one
    // it is always cancelled.
    virtual bool BrowseForFolder(std::string& path) { return false; }
};
