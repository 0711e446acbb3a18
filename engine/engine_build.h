#pragma once
// The engine master of the engine being built on this thread. The engine
// build opens a scope for its duration; unit generators made from documents
// take their master from it.
class KvAudioMaster;

class EngineBuildScope {
public:
    explicit EngineBuildScope(KvAudioMaster* master);
    ~EngineBuildScope();
    EngineBuildScope(const EngineBuildScope&) = delete;
    EngineBuildScope& operator=(const EngineBuildScope&) = delete;

private:
    KvAudioMaster* previous_;
};

// The master of the build in progress on this thread, or null.
KvAudioMaster* engine_build_master();
