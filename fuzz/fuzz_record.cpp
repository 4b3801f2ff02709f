// The recorder's lines on any launch and any input: what it writes the script parser reads
// back whole, with no error, and the stored settings it wrote come back exactly as they were.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/recorder.h"
#include "app/script.h"

using namespace coal;
using namespace coal::app;
using input::Event;

namespace {

// Draws one of the three kinds a stored setting can have: whole number, float or text. The text
// may hold any bytes, quotes and line breaks included, which puts the recorder's quoting to the
// test.
StoredValue anyValue(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            return in.ConsumeIntegral<int32_t>();
        case 1: {
            // Any float the store holds: every bit pattern but NaN (which it refuses).
            float f;
            const uint32_t bits = in.ConsumeIntegral<uint32_t>();
            // Copying the bits reaches infinities, subnormals and negative zero, which a draw from
            // a number range would seldom or never give.
            std::memcpy(&f, &bits, sizeof f);
            // NaN would also break the final comparison, because it is not equal to itself.
            return std::isnan(f) ? 0.0f : f;
        }
        default:
            return in.ConsumeRandomLengthString(2000);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps fuzzers running side by side from writing to the same file. Being
    // static, the path is built once and used again for each input.
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("coal-fuzz-record-" + std::to_string(::getpid()));
    FuzzedDataProvider in(data, size);
    LaunchConditions l;
    l.fps = in.ConsumeIntegralInRange(1, 10000);
    l.window = {static_cast<float>(in.ConsumeIntegralInRange(-100000, 100000)),
                static_cast<float>(in.ConsumeIntegralInRange(-100000, 100000))};
    // Up to six settings. A key drawn twice keeps its last value, so the map holds what the
    // recorder is expected to give back.
    for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n)
        l.store.insert_or_assign(in.ConsumeRandomLengthString(300), anyValue(in));
    l.online = in.ConsumeBool();

    std::ostringstream err;
    Recorder r(err);
    std::string why;
    if (!r.open(file, why)) std::abort();
    uint64_t frame = in.ConsumeIntegralInRange<uint64_t>(0, 1000);
    r.begin(l, frame);
    // Ends because each round draws at least the coordinates and so uses up input. Once the bytes
    // run out, the remaining draws of that round return the low end of their range.
    while (in.remaining_bytes() > 0) {
        const int id = in.ConsumeIntegralInRange(0, input::kMaxPointers - 1);
        const int x = in.ConsumeIntegralInRange(0, 20000), y = in.ConsumeIntegralInRange(0, 20000);
        switch (in.ConsumeIntegralInRange(0, 11)) {
            case 0:
                r.received(Event::pointerAt(Event::PointerDown, id, x, y), frame);
                break;
            case 1:
                // Moves and releases run from -10000 to 10000, so a pointer can leave the window
                // on any side; a press stays at 0 or above.
                r.received(Event::pointerAt(Event::PointerMove, id, x - 10000, y - 10000), frame);
                break;
            case 2:
                r.received(Event::pointerAt(Event::PointerUp, id, x - 10000, y - 10000), frame);
                break;
            case 3:
            case 4:
                r.received(Event::keyed(in.ConsumeBool() ? Event::KeyDown : Event::KeyUp,
                                        static_cast<input::Key>(in.ConsumeIntegralInRange<size_t>(
                                            0, input::kKeyCount - 1))),
                           frame);
                break;
            case 5:
                r.received(
                    Event::moved(static_cast<input::Axis>(
                                     in.ConsumeIntegralInRange<size_t>(0, input::kAxisCount - 1)),
                                 input::axisValue(in.ConsumeFloatingPointInRange(-1.0, 1.0))),
                    frame);
                break;
            case 6:
                r.received(Event::resized(in.ConsumeIntegralInRange(-100000, 100000),
                                          in.ConsumeIntegralInRange(-100000, 100000)),
                           frame);
                break;
            case 7:
                r.received(Event::of(in.ConsumeBool() ? Event::AdClose : Event::AdReward), frame);
                break;
            case 8:
                r.onlineChanged(in.ConsumeBool(), frame);
                break;
            case 9:
                // Announces the next frame without advancing the counter, so events drawn after it
                // still carry the old frame number.
                r.frameStarts(frame + 1);
                break;
            default:
                // The step may be 0 but never negative, so frame numbers repeat or grow and do not
                // go back.
                frame += in.ConsumeIntegralInRange<uint64_t>(0, 5000);
                r.frameRan(frame);
                break;
        }
    }
    // The recording must be finished before the file is read back below.
    r.finish(frame);

    std::ifstream back(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(back)),
                           std::istreambuf_iterator<char>());
    // A missing final line break would mean the last line was cut short.
    if (text.empty() || text.back() != '\n') std::abort();
    std::vector<ScriptError> errors;
    const std::vector<Command> commands = parseScript(text, errors);
    if (!errors.empty()) std::abort();
    // Collects the settings from all commands, since they may be spread over several. A repeated
    // key takes the later value.
    std::map<std::string, StoredValue, std::less<>> stored;
    for (const Command& c : commands)
        for (const StoreItem& item : c.store)
            stored.insert_or_assign(item.key, item.value);
    // Compares keys, kinds and values, so a whole number that came back as a float counts as a
    // failure even when the two are numerically equal.
    if (stored != l.store) std::abort();
    return 0;
}
