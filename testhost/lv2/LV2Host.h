// A small LV2 host on lilv, as a DAW runs an LV2 effect: URID map and unmap, the options with the
// block lengths and the sample rate, a bounded block length, both atom ports connected, parameters sent
// as patch:Set, the transport as time:Position objects, and the state saved and restored through lilv.
// Used by the LV2 tests and the LV2 benchmark. No framework.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorn2::lv2host
{
/** URIs to numbers and back, as the urid:map and urid:unmap features of one host. */
class UridMap
{
public:
    UridMap();
    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map* mapFeatureData() noexcept { return &mapData; }
    LV2_URID_Unmap* unmapFeatureData() noexcept { return &unmapData; }

private:
    mutable std::mutex lock;
    std::vector<std::unique_ptr<std::string>> uris;   // urid n is uris[n - 1]; the strings never move
    std::map<std::string, LV2_URID> urids;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};

/** One parameter of a plug-in as its bundle describes it (lv2:Parameter, patch:writable). */
struct ParameterInfo
{
    std::string uri, id, label, range;   // id: the last part of the URI, after the parameter base and ':'
    std::string symbol;                  // as lilv gives it to hosts: lv2:symbol, or one made from the URI
    std::optional<double> minimum, maximum, defaultValue;
    std::vector<std::pair<std::string, double>> scalePoints;   // label, value, in the bundle's order
};

/** lilv's world with one plug-in found in it. */
class World
{
public:
    /** Loads the bundle folder (a Vorn2.lv2) alone, or, with an empty path, every bundle on LV2_PATH,
        and finds the plug-in `uri` in it; ok() says whether it was found. The plug-in's parameters are
        named parameterBase, ':' and their IDs; when it is empty, the base of the first parameter the
        plug-in lists (a bundle's second plug-in may share the first one's parameters), or with none,
        the plug-in's own URI. */
    World (const std::string& bundlePath, const std::string& uri, const std::string& parameterBase = {});
    ~World();
    World (const World&) = delete;
    World& operator= (const World&) = delete;

    bool ok() const noexcept { return plugin != nullptr; }
    LilvWorld* lilvWorld() const noexcept { return world; }
    const LilvPlugin* lilvPlugin() const noexcept { return plugin; }
    const std::string& pluginUri() const noexcept { return uri; }
    /** A parameter's URI from its ID. */
    std::string parameterUri (const std::string& id) const { return parameterBase + ":" + id; }
    UridMap& urids() noexcept { return uridMap; }

    /** The plug-in's parameters as its bundle lists them. */
    std::vector<ParameterInfo> parameters() const;
    /** The number of audio input and output ports. */
    int audioInputs() const;
    int audioOutputs() const;

private:
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::string uri, parameterBase;
    UridMap uridMap;
};

/** How the host reports its transport. */
enum class PositionReport
{
    none,            // no time:Position at all (an offline host)
    onceBeat,        // once before the first block, with time:beat
    onceBar,         // once before the first block, with time:bar and time:barBeat only
    everyBlock,      // before every block, with time:beat
    everyBlockBar    // before every block, with time:bar and time:barBeat only
};

struct Transport
{
    PositionReport report = PositionReport::none;
    double tempo = 120.0;
    bool playing = true;
    double startBeat = 0.0;   // the position of the first frame, in beats
};

/** One instance of the plug-in, its ports connected to the host's buffers. */
class Instance
{
public:
    /** Instantiates with the given rate and the largest block the host will run (the options' block
        lengths, 1 to maxBlock). ok() says whether the plug-in was made. */
    Instance (World& world, double sampleRate, int maxBlock);
    ~Instance();
    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    bool ok() const noexcept { return instance != nullptr; }
    LilvInstance* lilvInstance() const noexcept { return instance; }
    int inputs() const noexcept { return static_cast<int> (audioIn.size()); }
    int outputs() const noexcept { return static_cast<int> (audioOut.size()); }
    double rate() const noexcept { return sampleRate; }

    /** Sends a parameter (its ID, in its own units) as patch:Set with the next block. */
    void setParameter (const std::string& id, float value);
    void setTransport (const Transport& t) noexcept { transport = t; }
    /** The value (in its own units) the plug-in last reported for a parameter as patch:Set on its
        output port, or nullopt before it reported one. May be asked while another thread runs blocks. */
    std::optional<float> reportedValue (const std::string& id) const;

    /** Runs one block of n samples (1 to maxBlock); in and out hold inputs() and outputs() channels. */
    void process (const float* const* in, float* const* out, int n);
    /** The whole signal in blocks of `block`: channels of equal length, as many as inputs(). */
    std::vector<std::vector<float>> processAll (const std::vector<std::vector<float>>& in, int block);

    /** The state as lilv saves it, written as Turtle text; empty on failure. */
    std::string saveState();
    /** Saves the state as an LV2 host's state folder: DIR/state.ttl and DIR/manifest.ttl. */
    bool saveStateToFolder (const std::string& folder);
    /** Restores a state that saveState (or any lilv host) wrote; false when lilv cannot read it. */
    bool restoreState (const std::string& turtle);
    /** Offers the plug-in one stored property (key and type as URIs) through its state interface, as a
        host restoring a damaged project does; the plug-in's answer. */
    LV2_State_Status restoreProperty (const std::string& key, const std::string& type, const void* data, size_t size);
    /** What the plug-in stores through its state interface: key URI -> (type URI, bytes). */
    std::map<std::string, std::pair<std::string, std::vector<uint8_t>>> storeProperties();

private:
    void writeEvents();
    void readEvents();

    World& world;
    double sampleRate;
    int maxBlock;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> audioIn, audioOut;
    std::vector<int> audioInPorts, audioOutPorts;
    std::vector<float> controls;   // one value per port; control ports are connected here
    std::vector<uint64_t> eventsIn, eventsOut;
    std::vector<std::pair<LV2_URID, float>> pendingParameters;
    Transport transport;
    std::map<LV2_URID, size_t> parameterIndex;   // made before the first block, then only read
    std::unique_ptr<std::atomic<float>[]> reported;   // NaN until the plug-in reports the parameter
    int64_t framesDone = 0;
    int32_t minBlock = 1, maxBlockOption = 0, nominalBlock = 0;
    float rateOption = 0.0f;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
    std::vector<const LV2_Feature*> features;
};
} // namespace vorn2::lv2host
