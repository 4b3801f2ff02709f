#include "audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/clips.h"
#include "platform/portable.h"

namespace coal::audio {
namespace {

using Buf = std::vector<float>;
constexpr double kRate = clips::kSampleRate;
constexpr double kTau = 2 * std::numbers::pi;

// Deterministic noise, so that every run makes the same clips.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1) {}
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// One cycle of a waveform, read with linear interpolation; far cheaper than summing partials
// for each sample of a minute of music.
class Wave {
  public:
    static constexpr int kSize = 4096;
    template <class F>
    explicit Wave(F&& partial) {
        for (int i = 0; i < kSize; ++i)
            table_[i] = partial(kTau * i / kSize);
        float peak = 0;
        for (float v : table_)
            peak = std::max(peak, std::abs(v));
        for (float& v : table_)
            v /= peak;
        table_[kSize] = table_[0];
    }
    // phase in cycles (truncating is cheaper than the floor; a negative phase is put right)
    float at(double phase) const {
        double p = (phase - static_cast<double>(static_cast<int64_t>(phase))) * kSize;
        if (p < 0) p += kSize;
        int i = static_cast<int>(p);
        float f = static_cast<float>(p - i);
        return table_[i] + (table_[i + 1] - table_[i]) * f;
    }

  private:
    std::array<float, kSize + 1> table_{};
};

const Wave& sine() {
    static const Wave w([](double x) { return std::sin(x); });
    return w;
}
// Soft saw: a few falling partials, warm rather than buzzy.
const Wave& softSaw() {
    static const Wave w([](double x) {
        double v = 0;
        for (int k = 1; k <= 8; ++k)
            v += std::sin(k * x) / std::pow(k, 1.4);
        return v;
    });
    return w;
}
// The engine's firing: strong low partials with a bump around the fourth to sixth.
const Wave& engineWave() {
    static const Wave w([](double x) {
        const double amp[] = {1.0, 0.8, 0.55, 0.6, 0.7, 0.5, 0.3, 0.22, 0.15, 0.1, 0.07, 0.05};
        double v = 0;
        for (int k = 1; k <= 12; ++k)
            v += amp[k - 1] * std::sin(k * x + 0.7 * k * k);
        return v;
    });
    return w;
}

// A second-order filter section (lowpass, bandpass or highpass), run over a buffer in place.
struct Biquad {
    enum Kind { Low, Band, High };
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    Biquad(Kind kind, double hz, double q) { tune(kind, hz, q); }
    void tune(Kind kind, double hz, double q) {
        const double w = kTau * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        switch (kind) {
            case Low:
                b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
                break;
            case Band:
                b0 = alpha, b1 = 0, b2 = -alpha;
                break;
            case High:
                b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
                break;
        }
        b0 /= a0, b1 /= a0, b2 /= a0;
        a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    }
    float step(float x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return static_cast<float>(y);
    }
    void run(Buf& b) {
        for (float& v : b)
            v = step(v);
    }
};

Buf noise(int n, uint32_t seed) {
    Noise r(seed);
    Buf b(n);
    for (float& v : b)
        v = r.next();
    return b;
}

double t(int i) {
    return i / kRate;
}
int at(double seconds) {
    return static_cast<int>(seconds * kRate + 0.5);
}
double hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12);
}

// Adds into `out` at (start + i) wrapped around its length: a note that rings past the end of a
// loop rings on at its beginning, which is what makes the music's loop point inaudible.
// `sample` is called once for each i, in order, so it may keep state.
template <class F>
void addWrapped(Buf& out, int start, int length, F&& sample) {
    const int n = static_cast<int>(out.size());
    int pos = start % n;
    for (int i = 0; i < length; ++i) {
        out[pos] += sample(i);
        if (++pos == n) pos = 0;
    }
}

// Attack, then exponential decay, and a short release at the end so nothing is cut off. Made
// a sample at a time, in order: a multiply per sample rather than an exponential.
class Pluck {
  public:
    Pluck(int length, double attack, double decay)
        : length_(length),
          attack_(std::max(1, at(attack))),
          tail_(std::max(1, std::min(length, at(0.01)))),
          factor_(static_cast<float>(std::exp(-1.0 / (decay * kRate)))) {}
    float next() {
        float env = i_ < attack_ ? static_cast<float>(i_) / attack_ : level_;
        if (i_ >= attack_) level_ *= factor_;
        if (i_ > length_ - tail_) env *= static_cast<float>(length_ - i_) / tail_;
        ++i_;
        return env;
    }

  private:
    int length_, attack_, tail_, i_ = 0;
    float factor_, level_ = 1.0f;
};

// Rises, holds and falls: the envelope of held notes.
float swell(int i, int length, double attack, double release) {
    const double s = t(i), left = t(length - i);
    return static_cast<float>(std::min({1.0, s / attack, left / release}));
}

// The clip's tail crossfaded into its head: `b` holds frames + fade samples; afterwards the last
// sample leads into the first as into its own continuation. Power-keeping for noise (whose head
// and tail are unrelated), linear for periodic sound (where they agree).
void foldLoop(Buf& b, int frames, int fade, bool noiseLike) {
    for (int i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / fade;
        const double in = noiseLike ? std::sin(w * kTau / 4) : w;
        const double out = noiseLike ? std::cos(w * kTau / 4) : 1 - w;
        b[i] = static_cast<float>(b[i] * in + b[frames + i] * out);
    }
    b.resize(frames);
}

// Short fades at both ends of a one-shot, so that it starts and stops on silence.
void edges(Buf& b) {
    const int n = static_cast<int>(b.size()), fade = std::min(n / 4, at(0.004));
    for (int i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / fade;
        b[i] *= w;
        b[n - 1 - i] *= w;
    }
}

// ---------------------------------------------------------------------------------------------
// Effects

Buf buttonClick(int n) {
    Buf b(n);
    Noise r(11);
    for (int i = 0; i < n; ++i) {
        const double s = t(i);
        b[i] = static_cast<float>(
            std::exp(-s / 0.012) * (std::sin(kTau * 1500 * s) + 0.3 * std::sin(kTau * 3100 * s)) +
            0.25 * std::exp(-s / 0.002) * r.next());
    }
    return b;
}

Buf playClick(int n) {
    Buf b(n, 0.0f);
    const auto blip = [&](double start, double length, double f) {
        const int len = at(length);
        Pluck env(len, 0.003, 0.04);
        addWrapped(b, at(start), len, [&](int i) {
            const double s = t(i);
            return env.next() *
                   static_cast<float>(std::sin(kTau * f * s) + 0.2 * std::sin(kTau * 3 * f * s));
        });
    };
    blip(0.0, 0.09, 660);
    blip(0.08, 0.14, 990);
    return b;
}

Buf levelClick(int n) {
    Buf b(n);
    Noise r(23);
    Biquad band(Biquad::Band, 2500, 3);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double s = t(i);
        phase += (900 - 250 * std::min(1.0, s / 0.05)) / kRate;
        b[i] = static_cast<float>(std::exp(-s / 0.025) * std::sin(kTau * phase) +
                                  0.6 * std::exp(-s / 0.004) * band.step(r.next()));
    }
    return b;
}

// A bell: two-operator FM, the brightness fading with the note. One sample at a time, in order.
class Bell {
  public:
    Bell(int length, double f, double decay)
        : env_(length, 0.002, decay),
          f_(f),
          fade_(static_cast<float>(std::exp(-1.0 / (decay * 0.4 * kRate)))) {}
    float next() {
        const double s = t(i_++);
        const float v = sine().at(f_ * s + index_ / kTau * sine().at(2 * f_ * s));
        index_ *= fade_;
        return env_.next() * v;
    }

  private:
    Pluck env_;
    double f_;
    float fade_, index_ = 2.5f;
    int i_ = 0;
};

Buf levelComplete(int n) {
    Buf b(n, 0.0f);
    const double notes[] = {72, 76, 79, 84};  // a rising major arpeggio, then its chord
    for (int k = 0; k < 4; ++k) {
        const int len = at(0.3);
        Bell bell(len, hz(notes[k]), 0.12);
        addWrapped(b, at(0.11 * k), len, [&](int) { return 0.7f * bell.next(); });
    }
    const int start = at(0.48), len = n - start;
    for (double m : notes) {
        Bell bell(len, hz(m), 0.45);
        addWrapped(b, start, len, [&](int) { return 0.45f * bell.next(); });
    }
    return b;
}

Buf doorOpen(int n) {
    Buf b(n, 0.0f);
    Noise r(37);
    // The creak: stick-slip pulses whose rate wanders, rung through two wooden resonances.
    Biquad body1(Biquad::Band, 750, 6), body2(Biquad::Band, 1600, 8);
    const int creak = at(0.85);
    double phase = 0;
    for (int i = 0; i < creak; ++i) {
        const double s = t(i);
        const double rate = 55 + 25 * std::sin(kTau * 1.3 * s) + 8 * std::sin(kTau * 4.7 * s);
        phase += rate / kRate;
        float pulse = 0;
        if (phase >= 1) {
            phase -= 1;
            pulse = 1.0f + 0.3f * r.next();
        }
        const float env =
            swell(i, creak, 0.05, 0.15) * static_cast<float>(0.6 + 0.4 * std::sin(kTau * 2.1 * s));
        b[i] = env * (body1.step(pulse) * 0.8f + body2.step(pulse) * 0.5f) * 8.0f;
    }
    // The door meets its stop.
    Biquad low(Biquad::Low, 400, 0.7);
    const int thud = at(0.92), len = n - thud;
    Pluck env(len, 0.002, 0.07);
    addWrapped(b, thud, len, [&](int i) {
        const double s = t(i);
        return env.next() *
               static_cast<float>(0.9 * std::sin(kTau * 70 * s) + 0.8 * low.step(r.next()));
    });
    return b;
}

Buf wear(int n) {
    Buf b = noise(n, 41);
    Biquad band(Biquad::Band, 3000, 1.2);
    for (int i = 0; i < n; ++i) {
        const double s = t(i);
        band.tune(Biquad::Band, 1800 + 2400 * s, 1.2);
        // Cloth moving in three strokes.
        const double strokes =
            std::pow(std::sin(std::numbers::pi * std::min(1.0, s / 0.45) * 3), 2);
        b[i] = static_cast<float>(band.step(b[i]) * strokes * swell(i, n, 0.02, 0.06));
    }
    return b;
}

Buf coalHit(int n) {
    Buf b(n);
    Noise r(53);
    Biquad low(Biquad::Low, 1500, 0.7), grit(Biquad::Band, 3200, 4);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double s = t(i);
        phase += (50 + 70 * std::exp(-s / 0.03)) / kRate;
        float crumbs = r.next() > 0.985f ? r.next() : 0.0f;  // small pieces falling after
        b[i] = static_cast<float>(std::exp(-s / 0.08) * std::sin(kTau * phase) +
                                  0.7 * std::exp(-s / 0.05) * low.step(r.next()) +
                                  2.5 * std::exp(-s / 0.15) * grit.step(crumbs));
    }
    return b;
}

// ---------------------------------------------------------------------------------------------
// Loops. Periodic parts have a whole number of cycles in the clip; noise is folded.

Buf coalCrush(int n) {
    const int fade = at(0.2);
    Buf b(n + fade);
    Noise r(61);
    Biquad low(Biquad::Low, 450, 0.9), crackle(Biquad::Band, 2600, 3);
    for (int i = 0; i < n + fade; ++i) {
        const double s = t(i);
        const double turn =
            0.65 + 0.35 * std::sin(kTau * 4 * s);  // the crusher's drum, 4 turns a second
        float crack = r.next() > 0.99f ? r.next() : 0.0f;
        b[i] = static_cast<float>(turn * low.step(r.next()) * 1.5 + 3.0 * crackle.step(crack) +
                                  0.25 * std::sin(kTau * 55 * s));
    }
    foldLoop(b, n, fade, true);
    return b;
}

Buf rotor(int n) {
    const int fade = at(0.1);
    Buf b(n + fade);
    Noise r(67);
    Biquad whoosh(Biquad::Band, 600, 1.5);
    for (int i = 0; i < n + fade; ++i) {
        const double s = t(i);
        const double blades = 0.5 + 0.5 * std::sin(kTau * 6 * s);
        b[i] = static_cast<float>(0.5 * std::sin(kTau * 50 * s) + 0.3 * std::sin(kTau * 100 * s) +
                                  0.15 * std::sin(kTau * 150 * s) +
                                  (0.3 + 0.7 * blades) * 1.2 * whoosh.step(r.next()));
    }
    foldLoop(b, n, fade, false);
    return b;
}

Buf wind(int n) {
    const int fade = at(0.5);
    Buf b(n + fade);
    Noise r(71);
    Biquad low(Biquad::Low, 500, 0.7), whistle(Biquad::Band, 900, 8);
    for (int i = 0; i < n + fade; ++i) {
        const double s = t(i), len = t(n);
        // Gusts: slow swells with whole periods in the loop.
        const double gust =
            0.55 + 0.3 * std::sin(kTau * s / len) + 0.15 * std::sin(kTau * 3 * s / len + 1);
        low.tune(Biquad::Low, 300 + 500 * gust, 0.7);
        whistle.tune(Biquad::Band, 700 + 500 * gust, 8);
        const float x = r.next();
        b[i] = static_cast<float>(gust * (low.step(x) + 0.6 * whistle.step(x)));
    }
    foldLoop(b, n, fade, true);
    return b;
}

// At pitch 1 it idles at 40 firings a second; the mixer speeds it up with the vehicle.
Buf engine(int n) {
    const int fade = at(0.1);
    Buf b(n + fade);
    Noise r(73);
    Biquad exhaust(Biquad::Low, 300, 0.8);
    for (int i = 0; i < n + fade; ++i) {
        const double s = t(i);
        const double lope =
            0.8 + 0.2 * std::sin(kTau * 20 * s);  // every other firing a little weaker
        b[i] = static_cast<float>(lope * engineWave().at(40 * s) + 0.5 * exhaust.step(r.next()));
    }
    foldLoop(b, n, fade, false);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Music: pad, bass, bell melody and soft drums over a fixed progression.

struct Note {
    double beat, beats;
    int midi;
};

struct Chord {
    int root;  // midi of the bass note
    int third, fifth;
};

class Score {
  public:
    Score(int frames, int bars, double bpm) : out_(frames, 0.0f), beat_(60.0 / bpm), bars_(bars) {}

    void pad(int bar, const Chord& c, float level) {
        const int start = at(bar * 4 * beat_), len = at(4 * beat_ + 0.6);
        for (int m : {c.root + 12, c.third + 12, c.fifth + 12}) {
            // Two voices a little apart in pitch: the slow beating between them is the pad's
            // shimmer.
            const Wave& w = softSaw();
            const double up = hz(m) * 1.0015 / kRate, down = hz(m) * 0.9985 / kRate;
            const float rise = 1.0f / static_cast<float>(at(0.4)),
                        fall = 1.0f / static_cast<float>(at(0.6));
            double p1 = 0, p2 = 0.3;
            addWrapped(out_, start, len, [&](int i) {
                const float env = std::min(
                    {1.0f, static_cast<float>(i) * rise, static_cast<float>(len - i) * fall});
                const float v = level * env * 0.5f * (w.at(p1) + w.at(p2));
                p1 += up;
                p2 += down;
                return v;
            });
        }
    }
    void bass(double beat, double beats, int midi, float level) {
        const int len = at(beats * beat_);
        const double f = hz(midi);
        Pluck env(len, 0.005, 0.5);
        addWrapped(out_, at(beat * beat_), len, [&](int i) {
            const double s = t(i);
            return level * env.next() *
                   static_cast<float>(sine().at(f * s) + 0.35 * sine().at(2 * f * s) +
                                      0.1 * sine().at(3 * f * s));
        });
    }
    void melody(double bar, const Note& n, float level) {
        const int len = at(n.beats * beat_ + 0.35);
        const double f = hz(n.midi);
        Bell bell(len, f, 0.25 + 0.3 * n.beats * beat_);
        addWrapped(out_, at((bar * 4 + n.beat) * beat_), len,
                   [&](int) { return level * bell.next(); });
    }
    void kick(double beat, float level) {
        const int len = at(0.25);
        double phase = 0;
        Pluck env(len, 0.001, 0.07);
        addWrapped(out_, at(beat * beat_), len, [&](int i) {
            const double s = t(i);
            phase += (45 + 80 * std::exp(-s / 0.02)) / kRate;
            return level * env.next() * sine().at(phase);
        });
    }
    void hat(double beat, float level, uint32_t seed) {
        const int len = at(0.05);
        Noise r(seed);
        Biquad high(Biquad::High, 7000, 0.7);
        Pluck env(len, 0.0005, 0.012);
        addWrapped(out_, at(beat * beat_), len,
                   [&](int) { return level * env.next() * high.step(r.next()); });
    }
    int bars() const { return bars_; }
    Buf take() { return std::move(out_); }

  private:
    Buf out_;
    double beat_;
    int bars_;
};

void phrase(Score& s, int firstBar, const std::vector<std::vector<Note>>& bars, float level,
            int transpose = 0) {
    for (size_t b = 0; b < bars.size(); ++b)
        for (Note n : bars[b]) {
            n.midi += transpose;
            s.melody(firstBar + static_cast<double>(b), n, level);
        }
}

// 28 bars in A minor: four of pad and bass, a theme of eight, a middle of eight, the theme
// again with the drums; then round to the start.
Buf menuMusic(int n) {
    Score s(n, 28, 96);
    const Chord Am{45, 48, 52}, F{41, 45, 48}, C{48, 52, 55}, G{43, 47, 50}, Dm{38, 41, 45},
        Em{40, 43, 47};
    const Chord intro[] = {Am, F, C, G};
    const Chord theme[] = {Am, F, C, G, Am, F, G, Am};
    const Chord middle[] = {F, G, Em, Am, Dm, Em, F, G};
    std::vector<Chord> chords(intro, intro + 4);
    chords.insert(chords.end(), theme, theme + 8);
    chords.insert(chords.end(), middle, middle + 8);
    chords.insert(chords.end(), theme, theme + 8);

    const std::vector<std::vector<Note>> themeNotes = {
        {{0, 1, 76}, {1, .5, 74}, {1.5, .5, 72}, {2, 2, 69}},
        {{0, 1, 72}, {1, 1, 74}, {2, 1.5, 77}, {3.5, .5, 76}},
        {{0, 1, 76}, {1, 1, 79}, {2, 1, 76}, {3, 1, 72}},
        {{0, 2, 74}, {2, 1, 71}, {3, 1, 74}},
        {{0, 1, 76}, {1, .5, 74}, {1.5, .5, 72}, {2, 2, 69}},
        {{0, 1, 72}, {1, 1, 74}, {2, 1, 77}, {3, 1, 79}},
        {{0, 1.5, 79}, {1.5, .5, 77}, {2, 1, 76}, {3, 1, 74}},
        {{0, 1, 72}, {1, 3, 69}},
    };
    const std::vector<std::vector<Note>> middleNotes = {
        {{0, 1, 81}, {1, 1, 79}, {2, 2, 77}},
        {{0, 1, 79}, {1, 1, 77}, {2, 2, 74}},
        {{0, 1, 76}, {1, .5, 79}, {1.5, .5, 76}, {2, 2, 71}},
        {{0, 1, 72}, {1, 1, 76}, {2, 2, 81}},
        {{0, 1.5, 77}, {1.5, .5, 76}, {2, 1, 74}, {3, 1, 72}},
        {{0, 1.5, 76}, {1.5, .5, 74}, {2, 1, 71}, {3, 1, 67}},
        {{0, 1, 69}, {1, 1, 72}, {2, 1, 77}, {3, 1, 76}},
        {{0, 2, 74}, {2, 2, 71}},
    };

    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = chords[bar];
        s.pad(bar, c, 0.22f);
        const double b0 = bar * 4.0;
        s.bass(b0, 2, c.root, 0.5f);
        s.bass(b0 + 2, 1.5, c.root, 0.4f);
        s.bass(b0 + 3.5, 0.5, c.fifth - 12, 0.35f);
        if (bar >= 20) {
            for (int k = 0; k < 4; k += 2)
                s.kick(b0 + k, 0.6f);
            for (int k = 0; k < 8; ++k)
                s.hat(b0 + 0.5 * k, k % 2 ? 0.12f : 0.2f, 100u + bar * 8 + k);
        }
    }
    phrase(s, 4, themeNotes, 0.5f);
    phrase(s, 12, middleNotes, 0.5f);
    phrase(s, 20, themeNotes, 0.5f, 12);
    return s.take();
}

// 32 bars in D minor at 120: a driving bass, an arpeggio that turns over each bar, drums
// throughout.
Buf gameplayMusic(int n) {
    Score s(n, 32, 120);
    const Chord Dm{38, 41, 45}, C{36, 40, 43}, Bb{34, 38, 41}, A{33, 37, 40};
    const Chord loop[] = {Dm, C, Bb, C, Dm, C, Bb, A};
    for (int bar = 0; bar < s.bars(); ++bar) {
        const Chord& c = loop[bar % 8];
        const double b0 = bar * 4.0;
        s.pad(bar, c, 0.15f);
        for (int k = 0; k < 8; ++k)
            s.bass(b0 + 0.5 * k, 0.5, c.root + (k == 7 ? 7 : 0), k % 2 ? 0.3f : 0.45f);
        for (int k = 0; k < 4; ++k)
            s.kick(b0 + k, 0.5f);
        for (int k = 0; k < 8; ++k)
            s.hat(b0 + 0.5 * k + 0.25, 0.12f, 500u + bar * 8 + k);
        if (bar >= 8) {
            const int tones[] = {c.root + 24, c.third + 24, c.fifth + 24, c.root + 36};
            const int order[] = {0, 1, 2, 3, 2, 1, 2, 1};
            for (int k = 0; k < 8; ++k) {
                const int turn = (bar / 2) % 2 ? 7 - k : k;  // up one bar, down the next pair
                s.melody(bar, Note{0.5 * k, 0.5, tones[order[turn]]}, 0.3f);
            }
        }
    }
    return s.take();
}

Buf make(std::string_view name, int n) {
    if (name == "button_click") return buttonClick(n);
    if (name == "play_click") return playClick(n);
    if (name == "level_click") return levelClick(n);
    if (name == "level_complete") return levelComplete(n);
    if (name == "door_open") return doorOpen(n);
    if (name == "wear") return wear(n);
    if (name == "coal_hit") return coalHit(n);
    if (name == "coal_crush") return coalCrush(n);
    if (name == "rotor") return rotor(n);
    if (name == "wind") return wind(n);
    if (name == "engine") return engine(n);
    if (name == "menu_music") return menuMusic(n);
    if (name == "gameplay_music") return gameplayMusic(n);
    return Buf(n, 0.0f);
}

// How loud each clip peaks, before the source's volume: music and loops sit under the effects.
float peakFor(const clips::ClipInfo& c) {
    if (c.name == "menu_music" || c.name == "gameplay_music") return 0.6f;
    if (c.loop) return 0.4f;
    return 0.6f;
}

}  // namespace

std::vector<int16_t> synthesize(int id) {
    const clips::ClipInfo& info = clips::table()[id];
    Buf b = make(info.name, info.frames);
    if (!info.loop) edges(b);
    float peak = 0;
    for (float v : b)
        peak = std::max(peak, std::abs(v));
    const float gain = peak > 0 ? peakFor(info) * 32767.0f / peak : 0.0f;
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        const float v = b[i] * gain;
        out[i] = static_cast<int16_t>(v < 0 ? v - 0.5f : v + 0.5f);
    }
    return out;
}

ClipBank::ClipBank(std::vector<std::vector<int16_t>> clips)
    : clips_(std::move(clips)), ready_(std::make_unique<std::atomic<bool>[]>(clips_.size())) {
    for (size_t i = 0; i < clips_.size(); ++i)
        ready_[i].store(true, std::memory_order_relaxed);
}

// The clips are independent of each other: a few threads make them, leaving a core to the
// thread that opens the window, so all of them are ready after about the longest (a music
// track, a few tenths of a second) on a machine with cores to spare, and none of it holds up
// the first frames on one without.
ClipBank::ClipBank()
    : clips_(clips::table().size()),
      ready_(std::make_unique<std::atomic<bool>[]>(clips_.size())),
      pending_(count()) {
    for (int id = 0; id < count(); ++id)
        ready_[id].store(false, std::memory_order_relaxed);
    // The short clips first: a click is wanted sooner than the music.
    order_.resize(clips_.size());
    for (int id = 0; id < count(); ++id)
        order_[id] = id;
    std::stable_sort(order_.begin(), order_.end(), [](int a, int b) {
        return clips::table()[a].frames < clips::table()[b].frames;
    });
    // Where the program has no threads (the web page), they are all made here and now.
    if (!portable::kThreads) {
        make();
        return;
    }
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const int makers = std::min(count(), std::max(1, cores - 1));
    makers_.reserve(static_cast<size_t>(makers));
    for (int i = 0; i < makers; ++i)
        makers_.emplace_back([this] { make(); });
}

ClipBank::~ClipBank() {
    // Clips not begun are not wanted any more; the ones being made are finished.
    next_.store(order_.size(), std::memory_order_relaxed);
    for (std::thread& t : makers_)
        t.join();
}

void ClipBank::make() {
    for (size_t next; (next = next_.fetch_add(1, std::memory_order_relaxed)) < order_.size();) {
        // (The destructor's store can make next_ pass the end; it is only ever compared.)
        const int id = order_[next];
        clips_[id] = synthesize(id);
        ready_[id].store(true, std::memory_order_release);
        std::lock_guard lock(mutex_);
        if (--pending_ == 0) made_.notify_all();
    }
}

void ClipBank::waitAll() const {
    std::unique_lock lock(mutex_);
    made_.wait(lock, [this] { return pending_ == 0; });
}

}  // namespace coal::audio
