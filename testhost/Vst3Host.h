// A small VST3 host: loads a VST3 bundle through the framework's VST3 hosting, which is compiled into
// this library alone (the rest of the build has the framework's plug-in hosting switched off).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace vorn2::vst3host
{
/** The bundle's plug-in, created for `sampleRate` and blocks of up to `blockSize` samples, or null with
    `error` saying why. Message thread only, as the framework's plug-in hosting. */
std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

/** One class the bundle's plug-in factory offers, as a host's scan reads it (IPluginFactory2). */
struct ClassInfo
{
    std::string cid;   // the class ID: its 16 bytes in order, as 32 upper-case hexadecimal digits
    std::string category, name, vendor, version, subCategories;
};

/** The factory of the bundle's binary (Contents/<machine>-linux/, opened on its own, entered with
    ModuleEntry and left with ModuleExit): its vendor and its classes. */
struct FactoryInfo
{
    std::string vendor;
    std::vector<ClassInfo> classes;
};

/** Reads the factory of `bundle` into `info`; false with `error` saying why when it cannot. */
bool readFactory (const juce::File& bundle, FactoryInfo& info, juce::String& error);

/** What the framework's hosting finds in `bundle` when a host scans it. */
juce::OwnedArray<juce::PluginDescription> scan (const juce::File& bundle);

/** The state of `instance` as the plug-in hands it to a host (VST3 getState of component and
    controller), and restoring one through VST3 setState. The framework's hosting carries the bytes of
    setStateInformation to the plug-in unchanged. */
juce::MemoryBlock saveState (juce::AudioPluginInstance& instance);
void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

/** The plug-in component's own state (IComponent::getState), the bytes a VST3 host keeps for it. */
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance);

/** Restores `bytes` as the component's state the way a host restores a project (component, then the
    controller from the component's state), so the host's parameters follow. */
void restoreComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes);

/** How a host's stream hands a state to IComponent::setState. */
enum class Stream
{
    wholeAtOnce,      // reads of any length, the stream's size known (as a host's memory stream)
    inPieces,         // the stream's size known, each read giving at most 7 bytes
    unknownSize,      // no size to ask for: read until it ends
    claimsHuge,       // the stream says it is 2 GiB long and ends after the bytes
};

/** IComponent::setState with `bytes` through a stream of the given kind; true when it said kResultOk. */
bool setComponentState (juce::AudioPluginInstance& instance, const void* bytes, size_t size, Stream kind);
} // namespace vorn2::vst3host
