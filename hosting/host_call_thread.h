#pragma once
// Where a hosted library's call to its host comes from. A call may open a
// window and wait for the user (a file dialog, a message) only on the GUI
// thread of its module's application, and never from inside an audio call
// into a hosted library: its resume, processing or suspend, on whatever
// thread the host runs them (a host may process on its GUI thread too).
class ApplicationLink;

// Whether this call comes on the application's GUI thread, outside every
// audio call into a hosted library on this thread. False without an
// application.
bool on_application_gui_thread(const ApplicationLink* application);

// Whether this thread is inside an audio call into a hosted library.
bool in_audio_call();

// Marks an audio call into a hosted library on this thread while it lives
// (the engine's resume, blocks and suspend of the plug-in, the self-test's
// processing): the library's calls back count as audio-thread calls.
class AudioCallScope {
public:
    AudioCallScope();
    ~AudioCallScope();
    AudioCallScope(const AudioCallScope&) = delete;
    AudioCallScope& operator=(const AudioCallScope&) = delete;
};
