#pragma once
// The platform's message boxes: on Windows a modal box with an OK button
// owned by no window; elsewhere the text goes to the standard error stream.
#include "platform/message_box_service.h"

MessageBoxService& platform_message_box_service();
