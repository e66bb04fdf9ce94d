/*
 * Runs one LV2 plug-in through lilv the way a DAW does. A World loads the bundle and finds the
 * plug-in and its parameters, and its UridMap serves every URID map and unmap call. An Instance
 * connects each port to buffers it owns, then activates. Each block, process queues patch:Set and
 * time:Position events into the input atom buffer, runs the plug-in and reads patch:Set replies
 * into atomic slots. Separate paths save and restore state as Turtle, as a folder, or one property
 * at a time through the plug-in's own state interface.
 */
#include "LV2Host.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorn2::lv2host
{
namespace
{
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* rdfsRange = "http://www.w3.org/2000/01/rdf-schema#range";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";
// Capacity of each atom port buffer, held as uint64_t so atoms stay 8-byte aligned: 65536 bytes,
// or 8192 words.
constexpr size_t eventBufferBytes = 64 * 1024;

// Reads a literal as a number: floats and ints as they are, booleans as 1 or 0, and anything else
// or a null node as nullopt.
std::optional<double> numberOf (const LilvNode* node)
{
    if (node == nullptr)
        return {};
    if (lilv_node_is_float (node))
        return lilv_node_as_float (node);
    if (lilv_node_is_int (node))
        return lilv_node_as_int (node);
    if (lilv_node_is_bool (node))
        return lilv_node_as_bool (node) ? 1.0 : 0.0;
    return {};
}

// URIs come back as their URI text and other literals as their string; a null node gives an empty
// string.
std::string textOf (const LilvNode* node)
{
    if (node == nullptr)
        return {};
    if (lilv_node_is_uri (node))
        return lilv_node_as_uri (node);
    if (const auto* s = lilv_node_as_string (node))
        return s;
    return {};
}

/** lilv_world_get as an owned node. */
struct Node
{
    // Owns the node and frees it on scope exit; copying is deleted so the same node is never freed
    // twice.
    LilvNode* node = nullptr;
    explicit Node (LilvNode* n) : node (n) {}
    ~Node() { lilv_node_free (node); }
    Node (const Node&) = delete;
    Node& operator= (const Node&) = delete;
    operator const LilvNode*() const noexcept { return node; }
};
} // namespace

//==============================================================================
UridMap::UridMap()
{
    mapData.handle = this;
    mapData.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->map (uri); };
    unmapData.handle = this;
    unmapData.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<UridMap*> (handle)->unmap (urid); };
}

// URIDs start at 1 and follow first-mapping order, so the first URI mapped gets 1 and the next new
// one gets 2. A null URI gives 0, the value that means no URID.
LV2_URID UridMap::map (const char* uri)
{
    if (uri == nullptr)
        return 0;

    // The lock makes map and unmap safe to call from the plug-in's threads as well as the host's.
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = urids.find (uri);

    if (found != urids.end())
        return found->second;

    // Each string sits in its own heap allocation, so pointers that unmap has already handed out
    // stay valid when the vector grows.
    uris.push_back (std::make_unique<std::string> (uri));
    const auto urid = static_cast<LV2_URID> (uris.size());
    urids.emplace (uri, urid);
    return urid;
}

const char* UridMap::unmap (LV2_URID urid) const
{
    const std::lock_guard<std::mutex> guard (lock);
    // Anything outside 1 to the count of mapped URIs, 0 included, gives nullptr.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1]->c_str() : nullptr;
}

//==============================================================================
World::World (const std::string& bundlePath, const std::string& pluginUri, const std::string& base)
    : uri (pluginUri), parameterBase (base.empty() ? pluginUri : base)
{
    world = lilv_world_new();

    // An empty path means discovery over LV2_PATH; otherwise only this one bundle is loaded.
    if (bundlePath.empty())
    {
        lilv_world_load_all (world);
    }
    else
    {
        auto path = bundlePath;
        // A bundle URI names a folder and ends in '/', so one is added when missing; the
        // empty-path case was handled above, so back() is safe.
        if (path.back() != '/')
            path += '/';
        Node bundle (lilv_new_file_uri (world, nullptr, path.c_str()));
        lilv_world_load_bundle (world, bundle);
    }

    Node uriNode (lilv_new_uri (world, uri.c_str()));
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);

    // The plug-in was not found: ok() reports false, and parameterBase stays the given base or the
    // plug-in URI.
    if (plugin == nullptr)
        return;

    lilv_node_free (lilv_plugin_get_name (plugin));   // loads the plug-in's own data

    // Not given: the base the plug-in's parameters are named under, from the first one it lists (the
    // URI up to its last ':'), so that a plug-in sharing another's parameters is driven by ID too.
    if (base.empty())
    {
        Node writable (lilv_new_uri (world, LV2_PATCH__writable));
        Node first (lilv_world_get (world, lilv_plugin_get_uri (plugin), writable, nullptr));
        const auto parameter = textOf (first);
        const auto colon = parameter.rfind (':');
        // colon > 0 keeps the base from being empty. For a first parameter "a:b:gain" the base
        // becomes "a:b"; with no parameters or no colon, the plug-in URI set in the initialiser
        // list stays.
        if (colon != std::string::npos && colon > 0)
            parameterBase = parameter.substr (0, colon);
    }
}

World::~World()
{
    // The world owns the plugin pointer found in it, so that pointer is dead once the world is
    // freed.
    lilv_world_free (world);
}

// Lists every patch:writable of the plug-in with its metadata; the result is empty when the
// plug-in was not found.
std::vector<ParameterInfo> World::parameters() const
{
    std::vector<ParameterInfo> result;

    if (plugin == nullptr)
        return result;

    Node writable (lilv_new_uri (world, LV2_PATCH__writable));
    Node label (lilv_new_uri (world, rdfsLabel));
    Node range (lilv_new_uri (world, rdfsRange));
    Node minimum (lilv_new_uri (world, LV2_CORE__minimum));
    Node maximum (lilv_new_uri (world, LV2_CORE__maximum));
    Node defaultValue (lilv_new_uri (world, LV2_CORE__default));
    Node scalePoint (lilv_new_uri (world, LV2_CORE__scalePoint));
    Node value (lilv_new_uri (world, rdfValue));

    auto* params = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);

    LILV_FOREACH (nodes, i, params)
    {
        const auto* param = lilv_nodes_get (params, i);
        ParameterInfo info;
        info.uri = textOf (param);
        const auto prefix = parameterBase + ":";
        // The ID is whatever follows "base:". A URI outside the base gets an empty ID, so
        // setParameter cannot reach it by ID.
        info.id = info.uri.rfind (prefix, 0) == 0 ? info.uri.substr (prefix.size()) : std::string();

        const auto get = [&] (const LilvNode* predicate) { return lilv_world_get (world, param, predicate, nullptr); };
        { Node n (get (label)); info.label = textOf (n); }
        { Node n (lilv_world_get_symbol (world, param)); info.symbol = textOf (n); }
        { Node n (get (range)); info.range = textOf (n); }
        { Node n (get (minimum)); info.minimum = numberOf (n); }
        { Node n (get (maximum)); info.maximum = numberOf (n); }
        { Node n (get (defaultValue)); info.defaultValue = numberOf (n); }

        auto* points = lilv_world_find_nodes (world, param, scalePoint, nullptr);
        LILV_FOREACH (nodes, p, points)
        {
            const auto* point = lilv_nodes_get (points, p);
            Node pointLabel (lilv_world_get (world, point, label, nullptr));
            Node pointValue (lilv_world_get (world, point, value, nullptr));
            // A scale point with no numeric rdf:value gets NaN as its value.
            info.scalePoints.emplace_back (textOf (pointLabel), numberOf (pointValue).value_or (std::nan ("")));
        }
        lilv_nodes_free (points);
        // Points are ordered by value, and stable_sort keeps points with equal values in the order
        // lilv returned them.
        std::stable_sort (info.scalePoints.begin(), info.scalePoints.end(),
                          [] (const auto& a, const auto& b) { return a.second < b.second; });

        result.push_back (std::move (info));
    }

    lilv_nodes_free (params);
    return result;
}

// Counts ports that are both audio and input. The class nodes are freed on return; 0 when there is
// no plug-in.
int World::audioInputs() const
{
    Node audio (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node input (lilv_new_uri (world, LV2_CORE__InputPort));
    return plugin != nullptr ? static_cast<int> (lilv_plugin_get_num_ports_of_class (plugin, audio.node, input.node, nullptr)) : 0;
}

int World::audioOutputs() const
{
    Node audio (lilv_new_uri (world, LV2_CORE__AudioPort));
    Node output (lilv_new_uri (world, LV2_CORE__OutputPort));
    return plugin != nullptr ? static_cast<int> (lilv_plugin_get_num_ports_of_class (plugin, audio.node, output.node, nullptr)) : 0;
}

//==============================================================================
Instance::Instance (World& w, double rate, int largestBlock)
    : world (w), sampleRate (rate), maxBlock (std::max (1, largestBlock))
{
    // Without a plug-in nothing is instantiated, and ok() stays false.
    if (! world.ok())
        return;

    auto& urids = world.urids();
    // The options point at these members rather than at copies, so the Instance must outlive the
    // plug-in and must not move; copying is deleted.
    maxBlockOption = maxBlock;
    nominalBlock = maxBlock;
    rateOption = static_cast<float> (sampleRate);
    const auto intType = urids.map (LV2_ATOM__Int);
    const auto option = [&] (const char* key, uint32_t size, LV2_URID type, const void* value)
    {
        return LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, urids.map (key), size, type, value };
    };
    // The list ends with an all-zero option; that entry is how the plug-in finds the end of the
    // list.
    options = { option (LV2_BUF_SIZE__minBlockLength, sizeof (int32_t), intType, &minBlock),
                option (LV2_BUF_SIZE__maxBlockLength, sizeof (int32_t), intType, &maxBlockOption),
                option (LV2_BUF_SIZE__nominalBlockLength, sizeof (int32_t), intType, &nominalBlock),
                option (LV2_PARAMETERS__sampleRate, sizeof (float), urids.map (LV2_ATOM__Float), &rateOption),
                LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };

    mapFeature = { LV2_URID__map, urids.mapFeatureData() };
    unmapFeature = { LV2_URID__unmap, urids.unmapFeatureData() };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    // features is null-terminated and is passed again to instantiate, state save, restore and the
    // state interface calls, so the plug-in sees the same set every time.
    features = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

    instance = lilv_plugin_instantiate (world.lilvPlugin(), sampleRate, features.data());

    if (instance == nullptr)
        return;

    const auto* plugin = world.lilvPlugin();
    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // Sized once, to the total port count, and never resized afterwards, because control ports
    // keep raw pointers into it. Entries for non-control ports just go unused.
    controls.assign (numPorts, 0.0f);
    eventsIn.assign (eventBufferBytes / sizeof (uint64_t), 0);
    eventsOut.assign (eventBufferBytes / sizeof (uint64_t), 0);

    auto* lilvWorld = world.lilvWorld();
    Node audioClass (lilv_new_uri (lilvWorld, LV2_CORE__AudioPort));
    Node controlClass (lilv_new_uri (lilvWorld, LV2_CORE__ControlPort));
    Node atomClass (lilv_new_uri (lilvWorld, LV2_ATOM__AtomPort));
    Node inputClass (lilv_new_uri (lilvWorld, LV2_CORE__InputPort));

    for (uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);

        if (lilv_port_is_a (plugin, port, audioClass))
        {
            auto& buffers = isInput ? audioIn : audioOut;
            // Each audio port gets its own buffer of maxBlock samples, zero-filled, and ports are
            // added in port-index order.
            buffers.emplace_back (static_cast<size_t> (maxBlock), 0.0f);
            (isInput ? audioInPorts : audioOutPorts).push_back (static_cast<int> (index));
            lilv_instance_connect_port (instance, index, buffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            // Every atom input port shares eventsIn and every atom output port shares eventsOut.
            lilv_instance_connect_port (instance, index, isInput ? eventsIn.data() : eventsOut.data());
        }
        else
        {
            // Control ports: the plug-in's default (the host's "enabled" switch is on).
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
            // The default is read for output control ports as well, and a port with no numeric
            // default starts at 0.
            controls[index] = static_cast<float> (numberOf (defaultValue).value_or (0.0));
            lilv_node_free (defaultValue);
            lilv_instance_connect_port (instance, index, &controls[index]);
        }
    }

    const auto parameters = world.parameters();
    // Slot i matches parameters()[i], and parameterIndex maps that parameter's URID to i. Every
    // slot starts as NaN, meaning nothing reported yet.
    reported = std::make_unique<std::atomic<float>[]> (parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        parameterIndex.emplace (urids.map (parameters[i].uri.c_str()), i);
        reported[i].store (std::nanf (""));
    }

    // Activation comes only after every port is connected, so the plug-in never runs with an
    // unconnected buffer.
    lilv_instance_activate (instance);
}

Instance::~Instance()
{
    if (instance != nullptr)
    {
        // Deactivate pairs with the constructor's activate and has to come before the instance is
        // freed.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

// Only queued here; writeEvents sends it at frame 0 of the next block. Setting the same ID twice
// sends both events, in the order they were set.
void Instance::setParameter (const std::string& id, float value)
{
    pendingParameters.emplace_back (world.urids().map (world.parameterUri (id).c_str()), value);
}

void Instance::writeEvents()
{
    auto& urids = world.urids();
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, urids.mapFeatureData());
    // The forge writes into the whole 64 KiB input buffer, and the sequence header is rewritten
    // every block, so events from the last block are not sent again.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (eventsIn.data()), eventsIn.size() * sizeof (uint64_t));

    LV2_Atom_Forge_Frame sequence;
    // Unit 0 means event times are in audio frames, and every event here sits at frame 0.
    lv2_atom_forge_sequence_head (&forge, &sequence, 0);

    for (const auto& [property, value] : pendingParameters)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }
    // Clearing here keeps each queued value to a single delivery.
    pendingParameters.clear();

    // The every-block modes send a position on every call, while the once modes send only while
    // framesDone is 0, before the first block has run.
    const bool send = transport.report == PositionReport::everyBlock || transport.report == PositionReport::everyBlockBar
                      || (framesDone == 0 && transport.report != PositionReport::none);

    if (send)
    {
        // Beat position: startBeat plus the frames elapsed times tempo / (60 * rate). At 48 kHz
        // and 120 BPM after 48000 frames that is startBeat + 2. A stopped transport stays at
        // startBeat.
        const double beat = transport.startBeat + (transport.playing ? (double) framesDone * transport.tempo / (60.0 * sampleRate) : 0.0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, urids.map (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, framesDone);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, transport.playing ? 1.0f : 0.0f);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&forge, static_cast<float> (transport.tempo));
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, 4);
        lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, 4.0f);

        if (transport.report == PositionReport::onceBar || transport.report == PositionReport::everyBlockBar)
        {
            // Bars are fixed at 4 beats, matching beatsPerBar above. Beat 9.5 gives bar 2 and
            // barBeat 1.5.
            const auto bar = std::floor (beat / 4.0);
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__bar));
            lv2_atom_forge_long (&forge, static_cast<int64_t> (bar));
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__barBeat));
            lv2_atom_forge_float (&forge, static_cast<float> (beat - bar * 4.0));
        }
        else
        {
            lv2_atom_forge_key (&forge, urids.map (LV2_TIME__beat));
            lv2_atom_forge_double (&forge, beat);
        }
        lv2_atom_forge_pop (&forge, &object);
    }

    lv2_atom_forge_pop (&forge, &sequence);

    // The output port's buffer: its whole capacity, as a chunk for the plug-in to write into.
    auto* out = reinterpret_cast<LV2_Atom*> (eventsOut.data());
    // An output atom port receives a Chunk as large as the buffer minus its header, 65528 bytes
    // here, so the plug-in knows how much it may write; it is reset before every run.
    out->type = urids.map (LV2_ATOM__Chunk);
    out->size = static_cast<uint32_t> (eventsOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
}

void Instance::readEvents()
{
    auto& urids = world.urids();
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*> (eventsOut.data());

    // Unless the plug-in wrote a Sequence whose size fits the buffer, the output is ignored, so
    // the walk below never reads past eventsOut.
    if (sequence->atom.type != urids.map (LV2_ATOM__Sequence)
        || sequence->atom.size > eventsOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom))
        return;

    const auto patchSet = urids.map (LV2_PATCH__Set), objectType = urids.map (LV2_ATOM__Object);
    const auto propertyKey = urids.map (LV2_PATCH__property), valueKey = urids.map (LV2_PATCH__value);
    const auto uridType = urids.map (LV2_ATOM__URID), floatType = urids.map (LV2_ATOM__Float);

    LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
    {
        if (event->body.type != objectType)
            continue;

        const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

        if (object->body.otype != patchSet)
            continue;

        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        lv2_atom_object_get (object, propertyKey, &property, valueKey, &value, 0);

        // Only patch:Set events whose property is a URID and whose value is a float are taken;
        // anything else is skipped.
        if (property == nullptr || value == nullptr || property->type != uridType || value->type != floatType)
            continue;

        // Properties that are not listed parameters are dropped. The value is stored atomically so
        // reportedValue can read it from another thread.
        if (const auto found = parameterIndex.find (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
            found != parameterIndex.end())
            reported[found->second].store (reinterpret_cast<const LV2_Atom_Float*> (value)->body);
    }
}

std::optional<float> Instance::reportedValue (const std::string& id) const
{
    // The key is the plug-in URI, ':' and the ID. An ID that is not in parameterIndex gives
    // nullopt.
    const auto found = parameterIndex.find (world.urids().map ((world.pluginUri() + ":" + id).c_str()));

    if (found == parameterIndex.end())
        return std::nullopt;

    const auto value = reported[found->second].load();
    // NaN, the starting value, means the plug-in has not reported this parameter.
    return std::isnan (value) ? std::nullopt : std::optional<float> (value);
}

void Instance::process (const float* const* in, float* const* out, int n)
{
    // n is held to 1..maxBlock because the port buffers hold only maxBlock samples. A request for
    // 0 still runs one sample.
    n = std::clamp (n, 1, maxBlock);

    for (size_t c = 0; c < audioIn.size(); ++c)
        std::memcpy (audioIn[c].data(), in[c], sizeof (float) * static_cast<size_t> (n));

    writeEvents();
    lilv_instance_run (instance, static_cast<uint32_t> (n));
    readEvents();
    // The frame count advances after the run, so the next block's position reflects frames already
    // processed.
    framesDone += n;

    for (size_t c = 0; c < audioOut.size(); ++c)
        std::memcpy (out[c], audioOut[c].data(), sizeof (float) * static_cast<size_t> (n));
}

std::vector<std::vector<float>> Instance::processAll (const std::vector<std::vector<float>>& in, int block)
{
    // The length comes from the first channel, and every channel is read as if it were that long.
    // With no input channels there are no frames, and the result is empty zero-length channels.
    const size_t length = in.empty() ? 0 : in.front().size();
    std::vector<std::vector<float>> result (audioOut.size(), std::vector<float> (length, 0.0f));
    std::vector<const float*> inPointers (in.size());
    std::vector<float*> outPointers (result.size());

    for (size_t start = 0; start < length; start += static_cast<size_t> (block))
    {
        // The last block may be short. 1000 samples in blocks of 256 run as 256, 256, 256 and 232.
        const auto n = static_cast<int> (std::min (length - start, static_cast<size_t> (block)));
        for (size_t c = 0; c < in.size(); ++c)
            inPointers[c] = in[c].data() + start;
        for (size_t c = 0; c < result.size(); ++c)
            outPointers[c] = result[c].data() + start;
        process (inPointers.data(), outPointers.data(), n);
    }
    return result;
}

//==============================================================================
namespace
{
/** The control ports' values, by symbol, for lilv's state functions. */
struct ControlPorts
{
    const LilvPlugin* plugin;
    LilvWorld* world;
    std::vector<float>* controls;
    LV2_URID floatType;

    // Finds the port by symbol and returns its slot in controls, or nullptr when the symbol is
    // unknown.
    float* find (const char* symbol) const
    {
        Node symbolNode (lilv_new_string (world, symbol));
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode);
        if (port == nullptr)
            return nullptr;
        const auto index = lilv_port_get_index (plugin, port);
        return index < controls->size() ? &(*controls)[index] : nullptr;
    }
};

// lilv's save callback: a pointer to the port's current float with size 4 and type atom:Float, or
// null with size and type 0 for an unknown symbol.
const void* portValue (const char* symbol, void* userData, uint32_t* size, uint32_t* type)
{
    const auto& ports = *static_cast<ControlPorts*> (userData);
    const auto* value = ports.find (symbol);
    *size = value != nullptr ? sizeof (float) : 0;
    *type = value != nullptr ? ports.floatType : 0;
    return value;
}

void setPortValue (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
{
    const auto& ports = *static_cast<ControlPorts*> (userData);
    // Values are written only when the type is atom:Float and the size is 4 bytes. Anything else
    // is dropped silently and the port keeps its value.
    if (auto* target = ports.find (symbol); target != nullptr && type == ports.floatType && size == sizeof (float))
        std::memcpy (target, value, sizeof (float));
}
} // namespace

std::string Instance::saveState()
{
    if (instance == nullptr)
        return {};

    auto& urids = world.urids();
    ControlPorts ports { world.lilvPlugin(), world.lilvWorld(), &controls, urids.map (LV2_ATOM__Float) };
    // With no scratch, copy, link or save folder, only POD and portable state can be kept, and
    // control values come through portValue.
    auto* state = lilv_state_new_from_instance (world.lilvPlugin(), instance, urids.mapFeatureData(),
                                                nullptr, nullptr, nullptr, nullptr, portValue, &ports,
                                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    if (state == nullptr)
        return {};

    // The fixed URI only names the state subject in the Turtle text. The string lilv returns is
    // released with lilv_free.
    char* text = lilv_state_to_string (world.lilvWorld(), urids.mapFeatureData(), urids.unmapFeatureData(), state,
                                       "urn:morvenlabs:vorn2-test:state", nullptr);
    std::string result = text != nullptr ? text : "";
    lilv_free (text);
    lilv_state_free (state);
    return result;
}

bool Instance::saveStateToFolder (const std::string& folder)
{
    if (instance == nullptr)
        return false;

    auto& urids = world.urids();
    ControlPorts ports { world.lilvPlugin(), world.lilvWorld(), &controls, urids.map (LV2_ATOM__Float) };
    // Here the folder is passed as the save directory, so files the plug-in writes can go under
    // it.
    auto* state = lilv_state_new_from_instance (world.lilvPlugin(), instance, urids.mapFeatureData(),
                                                nullptr, nullptr, nullptr, folder.c_str(), portValue, &ports,
                                                LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    if (state == nullptr)
        return false;

    const auto result = lilv_state_save (world.lilvWorld(), urids.mapFeatureData(), urids.unmapFeatureData(), state,
                                         nullptr, folder.c_str(), "state.ttl");
    lilv_state_free (state);
    // A return of 0 from lilv_state_save means success.
    return result == 0;
}

bool Instance::restoreState (const std::string& turtle)
{
    if (instance == nullptr)
        return false;

    // Parsing uses this host's map, so the URIDs in the restored state match the ones the plug-in
    // was given.
    auto* state = lilv_state_new_from_string (world.lilvWorld(), world.urids().mapFeatureData(), turtle.c_str());

    if (state == nullptr)
        return false;

    ControlPorts ports { world.lilvPlugin(), world.lilvWorld(), &controls, world.urids().map (LV2_ATOM__Float) };
    // Port values from the state go through setPortValue into controls and take effect on the next
    // run. The call gives no status, so true only means the text parsed.
    lilv_state_restore (state, instance, setPortValue, &ports, 0, features.data());
    lilv_state_free (state);
    return true;
}

LV2_State_Status Instance::restoreProperty (const std::string& key, const std::string& type, const void* data, size_t size)
{
    if (instance == nullptr)
        return LV2_STATE_ERR_UNKNOWN;

    // Plug-ins without the LV2 state interface, or without a restore function, get
    // LV2_STATE_ERR_UNKNOWN.
    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    if (iface == nullptr || iface->restore == nullptr)
        return LV2_STATE_ERR_UNKNOWN;

    struct Stored
    {
        LV2_URID key, type;
        const void* data;
        size_t size;
    } stored { world.urids().map (key.c_str()), world.urids().map (type.c_str()), data, size };

    // The retrieve callback answers only the one stored key. Every other key returns null, so the
    // plug-in sees a state holding this single property.
    const auto retrieve = [] (LV2_State_Handle handle, uint32_t k, size_t* outSize, uint32_t* outType, uint32_t* outFlags) -> const void*
    {
        const auto& s = *static_cast<const Stored*> (handle);
        if (k != s.key)
            return nullptr;
        *outSize = s.size;
        *outType = s.type;
        *outFlags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return s.data;
    };

    // Whatever status the plug-in's restore returns is passed back unchanged.
    return iface->restore (lilv_instance_get_handle (instance), retrieve, &stored, 0, features.data());
}

std::map<std::string, std::pair<std::string, std::vector<uint8_t>>> Instance::storeProperties()
{
    using Properties = std::map<std::string, std::pair<std::string, std::vector<uint8_t>>>;
    struct Store
    {
        UridMap& urids;
        Properties properties;
    } store { world.urids(), {} };

    if (instance == nullptr)
        return {};

    const auto* iface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

    if (iface == nullptr || iface->save == nullptr)
        return {};

    // URIDs the map cannot undo are rejected. The bytes are copied because the value pointer is
    // only valid during this call, and a second store of the same key replaces the first.
    const auto storeFunction = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) -> LV2_State_Status
    {
        auto& s = *static_cast<Store*> (handle);
        const auto* keyUri = s.urids.unmap (key);
        const auto* typeUri = s.urids.unmap (type);
        if (keyUri == nullptr || typeUri == nullptr)
            return LV2_STATE_ERR_UNKNOWN;
        const auto* bytes = static_cast<const uint8_t*> (value);
        s.properties[keyUri] = { typeUri, std::vector<uint8_t> (bytes, bytes + size) };
        return LV2_STATE_SUCCESS;
    };

    iface->save (lilv_instance_get_handle (instance), storeFunction, &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
    // Collects whatever the plug-in stored during save; its own save status is not checked.
    return store.properties;
}
} // namespace vorn2::lv2host
