// No dialogs off Windows: every request is cancelled.
#include "platform/file_dialog.h"

namespace {
class NoFileDialog : public FileDialog {
public:
    bool Show(const FileDialogRequest&, std::string&) override { return false; }
};
}  // namespace

FileDialog& platform_file_dialog() {
    static NoFileDialog dialog;
    return dialog;
}
