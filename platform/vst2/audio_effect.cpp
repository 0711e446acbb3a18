/*
 * Turns the host's C calls on the effect record into virtual calls on the plug-in object, and
 * carries the plug-in's own requests back through the host callback. The constructor points the
 * record at the static entries and at the object; each entry finds the object again through the
 * record and calls the matching virtual method. Operations without a slot in the record share the
 * dispatcher and are told apart by opcode. effClose must be the host's last call, because its
 * entry deletes the object and the record inside it.
 */
#include "platform/vst2/audio_effect.h"

#include "platform/vst2/aeff_editor.h"

// Value-initialising cEffect zeroes what the body leaves out, such as flags, the reserved fields
// and processDoubleReplacing. No capability is announced until a setter adds its bit.
AudioEffect::AudioEffect(audioMasterCallback host, int32_t num_programs, int32_t num_params)
    : audioMaster(host),
      editor(nullptr),
      sampleRate(44100.0f),
      blockSize(1024),
      numPrograms(num_programs),
      numParams(num_params),
      curProgram(0),
      cEffect() {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &dispatch_entry;
    cEffect.process = &process_entry;
    cEffect.setParameter = &set_parameter_entry;
    cEffect.getParameter = &get_parameter_entry;
    cEffect.numPrograms = num_programs;
    cEffect.numParams = num_params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // Stored as an AudioEffect pointer, the same type that of() casts back to; the two must stay
    // in step.
    cEffect.object = this;
    cEffect.uniqueID = vst_four_char("NoEf");
    cEffect.version = 1;
    cEffect.processReplacing = &process_replacing_entry;
}

AudioEffect::~AudioEffect() {
    // Runs after the derived plug-in's destructor, so the editor's own destructor must not use
    // derived members. A plug-in that deletes its editor itself has to call setEditor(nullptr)
    // first.
    delete editor;
}

// Which of index, value, ptr and opt carries the data depends on the opcode. Operations without a
// result and unknown opcodes both end in the final 0.
intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        break;
    case effClose:
        close();
        break;
    case effSetProgram:
        // The limit is tested at full pointer width, before the cast could cut a large value down
        // into range. With 8 programs, 7 is selected and 8 is ignored.
        if (value < numPrograms) {
            setProgram(static_cast<int32_t>(value));
        }
        break;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        setProgramName(text);
        break;
    case effGetProgramName:
        getProgramName(text);
        break;
    case effGetParamLabel:
        getParameterLabel(index, text);
        break;
    case effGetParamDisplay:
        getParameterDisplay(index, text);
        break;
    case effGetParamName:
        getParameterName(index, text);
        break;
    case effSetSampleRate:
        setSampleRate(opt);
        break;
    case effSetBlockSize:
        setBlockSize(static_cast<int32_t>(value));
        break;
    case effMainsChanged:
        if (value) {
            resume();
        } else {
            suspend();
        }
        break;
    case effEditGetRect:
        return editor && editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor) {
            editor->close();
        }
        break;
    case effEditIdle:
        if (editor) {
            editor->idle();
        }
        break;
    case effEditTop:
        if (editor) {
            editor->top();
        }
        break;
    case effEditSleep:
        if (editor) {
            editor->sleep();
        }
        break;
    case effIdentify:
        return vst_four_char("NvEf");
    case effGetChunk:
        // A nonzero index means a single preset, 0 the whole bank. Here ptr receives the buffer's
        // address, while effSetChunk passes the data itself in ptr and its size in value.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    default:
        break;
    }
    return 0;
}

// The plug-in takes the value before the host hears of it, so a host that reads the parameter back
// during the callback sees the new one.
void AudioEffect::setParameterAutomated(int32_t index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setEditor(AEffEditor* new_editor) {
    editor = new_editor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

// The dispatcher checks against numPrograms while the host reads the record, so both copies change
// together.
void AudioEffect::setNumPrograms(int32_t programs) {
    numPrograms = programs;
    cEffect.numPrograms = programs;
}

void AudioEffect::setNumParams(int32_t params) {
    numParams = params;
    cEffect.numParams = params;
}

int32_t AudioEffect::getMasterVersion() {
    int32_t version = 1;
    if (audioMaster) {
        version = static_cast<int32_t>(callHost(audioMasterVersion));
        if (version == 0) {
            version = 1;
        }
    }
    return version;
}

int32_t AudioEffect::getCurrentUniqueId() {
    return static_cast<int32_t>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() {
    callHost(audioMasterIdle);
}

// Passing this object's own record tells the host which plug-in instance is calling.
intptr_t AudioEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        // Clears just the given bit: flags 0x11 without effFlagsHasEditor (0x01) become 0x10.
        cEffect.flags &= ~flag;
    }
}

// The entries are the boundary to the host's C code: no exception may cross
// it, so each one ends a failed call with a neutral answer.

AudioEffect* AudioEffect::of(AEffect* effect) {
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

intptr_t KV_VST_CALL AudioEffect::dispatch_entry(AEffect* effect, int32_t opcode, int32_t index,
                                                 intptr_t value, void* ptr, float opt) {
    AudioEffect* self = of(effect);
    if (!self) {
        return 0;
    }
    // close() runs first, while the object is still complete, and the delete follows even when
    // close() throws. Nothing may touch self or the record afterwards, which is why the answer is
    // a constant.
    if (opcode == effClose) {
        try {
            self->dispatcher(opcode, index, value, ptr, opt);
        } catch (...) {
        }
        delete self;
        return 1;
    }
    try {
        return self->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// A throw ends the block early and leaves the outputs as far as they had been written.
void KV_VST_CALL AudioEffect::process_entry(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    if (AudioEffect* self = of(effect)) {
        try {
            self->process(inputs, outputs, frames);
        } catch (...) {
        }
    }
}

void KV_VST_CALL AudioEffect::process_replacing_entry(AEffect* effect, float** inputs, float** outputs,
                                                      int32_t frames) {
    if (AudioEffect* self = of(effect)) {
        try {
            self->processReplacing(inputs, outputs, frames);
        } catch (...) {
        }
    }
}

void KV_VST_CALL AudioEffect::set_parameter_entry(AEffect* effect, int32_t index, float value) {
    if (AudioEffect* self = of(effect)) {
        try {
            self->setParameter(index, value);
        } catch (...) {
        }
    }
}

float KV_VST_CALL AudioEffect::get_parameter_entry(AEffect* effect, int32_t index) {
    if (AudioEffect* self = of(effect)) {
        try {
            return self->getParameter(index);
        } catch (...) {
        }
    }
    // Reached both without an object and after a throw.
    return 0.0f;
}
