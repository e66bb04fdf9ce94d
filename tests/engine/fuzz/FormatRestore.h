// The state restore paths of the plug-in formats, for the state-blob fuzz entry: a state as a VST3 host
// hands it to Vorn2.vst3's component (through our VST3 host), and as an LV2 host hands it to
// Vorn2.lv2's state interface (the binary loaded directly, with the few host features it requires).
// Each path checks what the plug-in saves afterwards: it must restore and save the very same bytes.
#pragma once

#include "FuzzSupport.h"
#include "Vst3Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>

namespace vorn2::fuzz
{
/** The plug-ins are loaded without a display: restoring a state needs none, and a format client's
    own message thread (which the VST3 and LV2 clients run while no host run loop drives them) would
    otherwise still be handling X events while the process ends, and the binary's statics go, with the
    plug-in loaded to the last. The window tests cover the plug-ins on an X server. */
inline void withoutDisplay()
{
    ::unsetenv ("DISPLAY");
}

/** Vorn2.vst3, loaded once. */
class Vst3Restore
{
public:
    static Vst3Restore& get()
    {
        static Vst3Restore instance;
        return instance;
    }

    void drive (const uint8_t* input, size_t length)
    {
        for (const auto kind : { vst3host::Stream::wholeAtOnce, vst3host::Stream::inPieces })
        {
            vst3host::setComponentState (*plugin, input, length, kind);
            const auto saved = vst3host::componentState (*plugin);

            if (saved.getSize() <= 9)
                fail ("VST3: the saved state is empty");

            vst3host::setComponentState (*plugin, saved.getData(), saved.getSize(), vst3host::Stream::wholeAtOnce);

            if (vst3host::componentState (*plugin) != saved)
                fail ("VST3: the restored save saves different bytes");
        }
    }

private:
    Vst3Restore()
    {
        Session::get();   // the framework and the private HOME first
        withoutDisplay();
        juce::String error;
        plugin = vst3host::load (juce::File (VORN2_VST3_BUNDLE), 48000.0, 512, error);

        if (plugin == nullptr)
        {
            std::fprintf (stderr, "%s\n", error.toRawUTF8());
            fail ("VST3: the bundle does not load");
        }
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

/** Vorn2.lv2's binary, loaded once, with one instance. */
class Lv2Restore
{
public:
    static Lv2Restore& get()
    {
        static Lv2Restore instance;
        return instance;
    }

    /** The input as the state's text, as it is and as the base64 the plug-in stores, each into an
        instance of its own. An instance lives only while an input is driven: one left for the end of
        the process would have its message thread still running while the binary's statics go. */
    void drive (const uint8_t* input, size_t length)
    {
        for (const auto& text : { std::string (reinterpret_cast<const char*> (input), length),
                                  juce::MemoryBlock (input, length).toBase64Encoding().toStdString() })
        {
            instantiate();
            restoreText (text);
            check();
            descriptor->cleanup (handle);
            handle = nullptr;
        }
    }

private:
    Lv2Restore()
    {
        Session::get();
        withoutDisplay();
        const auto binary = std::string (VORN2_LV2_BUNDLE) + "/Vorn2.so";
        library = ::dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            fail ("LV2: the binary does not load");

        const auto entry = reinterpret_cast<LV2_Descriptor_Function> (::dlsym (library, "lv2_descriptor"));

        for (uint32_t i = 0; entry != nullptr && descriptor == nullptr; ++i)
        {
            const auto* candidate = entry (i);
            if (candidate == nullptr)
                break;
            if (std::strcmp (candidate->URI, VORN2_LV2_URI) == 0)
                descriptor = candidate;
        }

        if (descriptor == nullptr)
            fail ("LV2: no descriptor of Vorn2's URI");

        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle self, const char* uri) -> LV2_URID
        {
            auto& known = static_cast<Lv2Restore*> (self)->ids;
            const auto found = known.find (uri);
            return found != known.end() ? found->second : known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
        };

        maxBlock = 512;
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (this, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       map.map (this, LV2_ATOM__Int), &maxBlock };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        if (descriptor->extension_data == nullptr)
            fail ("LV2: no extension data");

        state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

        if (state == nullptr)
            fail ("LV2: no state interface");

        stateKey = map.map (this, VORN2_LV2_URI ":StateString");
        stringType = map.map (this, LV2_ATOM__String);
    }

    // The binary stays loaded: the framework inside it may still have handlers to end at exit.

    void instantiate()
    {
        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
        const LV2_Feature* features[] = { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

        handle = descriptor->instantiate (descriptor, 48000.0, VORN2_LV2_BUNDLE, features);

        if (handle == nullptr)
            fail ("LV2: the plug-in does not instantiate");
    }

    void restoreText (const std::string& text)
    {
        value = text;
        state->restore (handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& self = *static_cast<Lv2Restore*> (h);
            if (key != self.stateKey)
                return nullptr;
            *size = self.value.size();
            *type = self.stringType;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return self.value.data();
        }, this, 0, nullptr);
    }

    std::string store()
    {
        stored.clear();
        state->save (handle, [] (LV2_State_Handle h, uint32_t key, const void* data, size_t size, uint32_t type, uint32_t) -> LV2_State_Status
        {
            auto& self = *static_cast<Lv2Restore*> (h);
            if (key == self.stateKey && type == self.stringType)
                self.stored.assign (static_cast<const char*> (data), size);
            return LV2_STATE_SUCCESS;
        }, this, 0, nullptr);
        return stored;
    }

    void check()
    {
        const auto saved = store();

        if (saved.size() <= 1)
            fail ("LV2: the saved state is empty");

        // What was stored (with its closing zero) is what a host hands back.
        restoreText (saved);

        if (store() != saved)
            fail ("LV2: the restored save saves different bytes");
    }

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* state = nullptr;
    LV2_URID_Map map {};
    std::map<std::string, LV2_URID> ids;
    int32_t maxBlock = 0;
    LV2_Options_Option options[2] {};
    LV2_URID stateKey = 0, stringType = 0;
    std::string value, stored;
};
} // namespace vorn2::fuzz
