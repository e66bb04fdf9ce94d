// The framework's VST3 hosting, compiled in this unit only: the framework library every target links is
// built without plug-in hosting, so the hosting unit is compiled here with it switched on, on top of
// that library (which provides everything the hosting builds on).
#include <juce_core/system/juce_TargetPlatform.h>

#undef JUCE_PLUGINHOST_VST3
// The framework headers below read this switch, so redefining it after the platform header turns
// on the VST3 hosting code in the included format unit for this translation unit alone.
#define JUCE_PLUGINHOST_VST3 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>
#include <dlfcn.h>
#include <sys/utsname.h>
#undef KeyPress

namespace juce
{
// The framework's processors unit keeps this helper to itself; its VST3 hosting needs it.
template <typename Callback>
void callOnMessageThread (Callback&& callback)
{
    // A caller already holding the message-manager lock runs the callback at once, because posting
    // it and then waiting would block on work only this thread could do.
    if (MessageManager::getInstance()->existsAndIsLockedByCurrentThread())
    {
        callback();
        return;
    }

    WaitableEvent completionEvent;

    // Both captures are references to this frame, and they stay valid because the function does
    // not return until the posted lambda has signalled.
    MessageManager::callAsync ([&callback, &completionEvent]
                               {
                                   callback();
                                   completionEvent.signal();
                               });

    completionEvent.wait();
}
} // namespace juce

#include <juce_audio_processors/utilities/juce_FlagCache.h>
#include <juce_audio_processors/format_types/juce_VST3PluginFormat.cpp>

#include "Vst3Host.h"

namespace vorn2::vst3host
{
// Gives one description per plug-in class the format finds in the bundle, and an empty array when
// it finds none.
juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    const auto found = scan (bundle);

    // Exactly one class is accepted: a bundle with two classes fails here with "found 2".
    if (found.size() != 1)
    {
        error = "expected one plug-in in " + bundle.getFullPathName() + ", found " + juce::String (found.size());
        return nullptr;
    }

    // On failure the framework fills error and the result is null.
    return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

// The block's size is narrowed to int for the framework's call.
void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace vorn2::vst3host

namespace vorn2::vst3host
{
namespace
{
// Gives the VST3 component behind a framework instance, or null when the instance is not a VST3
// client, because only the VST3 visit is overridden.
Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance.getExtensions (visitor);
    return visitor.component;
}

/** A host's stream over fixed bytes, in one of the kinds above. */
class TestStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
{
public:
    // Copies the bytes, so the caller's buffer need not outlive the stream.
    TestStream (const void* bytes, size_t size, Stream streamKind)
        : data (static_cast<const char*> (bytes), static_cast<const char*> (bytes) + size), kind (streamKind) {}
    virtual ~TestStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        // A stream of unknown size hides ISizeableStream, so the plug-in cannot ask for a length
        // and must read until the data runs out.
        if (kind != Stream::unknownSize && Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::ISizeableStream::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::ISizeableStream*> (this);
            return Steinberg::kResultOk;
        }

        if (Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual (iid, Steinberg::FUnknown::iid))
        {
            addRef();
            *obj = static_cast<Steinberg::IBStream*> (this);
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    // Lives on the caller's stack; the counts only have to balance.
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;

        // Reads are cut to what remains: with 10 bytes, position 8 and a request for 5, n is 2.
        auto n = std::min ((size_t) numBytes, data.size() - position);

        // In pieces, each read gives at most 7 bytes, so a plug-in has to loop on short reads to
        // get a whole chunk.
        if (kind == Stream::inPieces)
            n = std::min<size_t> (n, 7);

        if (n > 0)
            std::memcpy (buffer, data.data() + position, n);

        position += n;

        if (numBytesRead != nullptr)
            *numBytesRead = (Steinberg::int32) n;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        // Set counts from 0, current from the position, and any other mode from the end: with 10
        // bytes and position 4, seek(-2, current) lands on 2.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (Steinberg::int64) position : (Steinberg::int64) data.size();
        const auto target = base + pos;

        // Seeking past the end is refused, so seek(1, end) on 10 bytes fails and the position
        // stays put.
        if (target < 0 || target > (Steinberg::int64) data.size())
            return Steinberg::kInvalidArgument;

        position = (size_t) target;

        if (result != nullptr)
            *result = target;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = (Steinberg::int64) position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
    {
        // A huge claim reports 2^31 bytes whatever the stream holds, so a plug-in that trusts the
        // size and reads until it has that many gets short reads.
        size = kind == Stream::claimsHuge ? (Steinberg::int64) 1 << 31 : (Steinberg::int64) data.size();
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kResultFalse; }

private:
    std::vector<char> data;
    size_t position = 0;
    Stream kind;
    int references = 1;
};
} // namespace

// Empty when the instance has no VST3 component or the component refuses to give its state;
// otherwise the component's bytes alone, without the controller's.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock bytes;

    if (auto* component = componentOf (instance))
    {
        Steinberg::MemoryStream stream;

        if (component->getState (&stream) == Steinberg::kResultOk)
            bytes.append (stream.getData(), (size_t) stream.getSize());
    }

    return bytes;
}

void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes)
{
    // The framework's hosting keeps a VST3 plug-in's state as the component's and controller's bytes
    // in base64 under one element; with the component's alone, the controller follows the component.
    juce::XmlElement state ("VST3PluginState");
    // The element and child names are the ones the framework's setStateInformation looks for, so
    // the bytes reach the component through the framework's own restore path.
    state.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());
    juce::MemoryBlock wrapped;
    // Wraps the XML in the framework's binary XML form, which is what its setStateInformation
    // expects.
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
}

// False when the instance is not a VST3 one or the component does not answer kResultOk.
bool setComponentState (juce::AudioPluginInstance& instance, const void* bytes, size_t size, Stream kind)
{
    auto* component = componentOf (instance);

    if (component == nullptr)
        return false;

    // The stream starts with one reference held by this frame, and its storage ends when this
    // function returns.
    TestStream stream (bytes, size, kind);
    return component->setState (&stream) == Steinberg::kResultOk;
}
} // namespace vorn2::vst3host

namespace vorn2::vst3host
{
namespace
{
// strnlen stops at the capacity, so a fixed text field that fills its array without a terminator
// is still read within bounds.
std::string textOf (const char* text, size_t capacity)
{
    return std::string (text, ::strnlen (text, capacity));
}

// The 16 bytes of the class ID become 32 uppercase hex digits, without separators because the
// group size is 0.
std::string hexOf (const Steinberg::TUID id)
{
    return juce::String::toHexString (id, (int) sizeof (Steinberg::TUID), 0).toUpperCase().toStdString();
}

/** A counted reference to a factory interface, released when it goes. */
template <typename Interface>
struct Held
{
    // Holds one counted reference, from GetPluginFactory or from queryInterface, and gives it back
    // when the holder leaves scope.
    Interface* object = nullptr;
    ~Held() { if (object != nullptr) object->release(); }
};
} // namespace

bool readFactory (const juce::File& bundle, FactoryInfo& info, juce::String& error)
{
    utsname system {};
    ::uname (&system);
    // For a bundle Gain.vst3 on an x86_64 machine the binary is Contents/x86_64-linux/Gain.so.
    const auto binary = bundle.getChildFile ("Contents").getChildFile (juce::String (system.machine) + "-linux")
                            .getChildFile (bundle.getFileNameWithoutExtension() + ".so");

    // RTLD_NOW resolves every symbol at open, so a binary with unresolved symbols fails here with
    // dlerror's text instead of failing later.
    auto* library = ::dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        error = "cannot open " + binary.getFullPathName() + ": " + juce::String (::dlerror());
        return false;
    }

    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = Steinberg::IPluginFactory* (*)();
    const auto entry = reinterpret_cast<Entry> (::dlsym (library, "ModuleEntry"));
    const auto leave = reinterpret_cast<Exit> (::dlsym (library, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactory> (::dlsym (library, "GetPluginFactory"));
    bool read = false;

    // All three entry points are required; when any is missing the module is neither entered nor
    // exited.
    if (entry == nullptr || leave == nullptr || getFactory == nullptr)
    {
        error = binary.getFullPathName() + " lacks ModuleEntry, ModuleExit or GetPluginFactory";
    }
    else if (! entry (library))
    {
        error = "ModuleEntry said no";
    }
    else
    {
        {
            // This inner scope makes both factory references go back before ModuleExit runs and
            // before the library is closed.
            Held<Steinberg::IPluginFactory> factory { getFactory() };
            Held<Steinberg::IPluginFactory2> factory2;

            if (factory.object == nullptr)
                error = "GetPluginFactory gave no factory";
            else if (factory.object->queryInterface (Steinberg::IPluginFactory2::iid, (void**) &factory2.object) != Steinberg::kResultOk
                     || factory2.object == nullptr)
                error = "the factory is no IPluginFactory2";
            else
            {
                Steinberg::PFactoryInfo factoryInfo;
                // read starts false and only becomes true here, so each earlier failure returns
                // false with its reason set.
                read = factory2.object->getFactoryInfo (&factoryInfo) == Steinberg::kResultOk;
                info.vendor = textOf (factoryInfo.vendor, sizeof (factoryInfo.vendor));

                // The loop stops at the first class that fails to describe itself, and every class
                // before it is already in info.
                for (Steinberg::int32 i = 0; read && i < factory2.object->countClasses(); ++i)
                {
                    Steinberg::PClassInfo2 classInfo;
                    read = factory2.object->getClassInfo2 (i, &classInfo) == Steinberg::kResultOk;
                    info.classes.push_back ({ hexOf (classInfo.cid),
                                              textOf (classInfo.category, sizeof (classInfo.category)),
                                              textOf (classInfo.name, sizeof (classInfo.name)),
                                              textOf (classInfo.vendor, sizeof (classInfo.vendor)),
                                              textOf (classInfo.version, sizeof (classInfo.version)),
                                              textOf (classInfo.subCategories, sizeof (classInfo.subCategories)) });
                }

                if (! read)
                    error = "the factory did not describe itself and its classes";
            }
        }

        // ModuleExit is only reached after ModuleEntry succeeded, pairing each entry with one
        // exit.
        leave();
    }

    ::dlclose (library);
    // The library is closed on every path after a successful open, so no description here refers
    // into its memory.
    return read;
}
} // namespace vorn2::vst3host
