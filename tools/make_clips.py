#!/usr/bin/env python3
"""Makes the game's sound clips in content/clips/: effects synthesised here, voice lines
spoken by espeak-ng and put through a radio filter.

Run it by hand when a clip changes (the build never does); the WAVs are kept in the
repository. Every clip is mono, 22050 Hz, 16-bit. The random generator is seeded, so a run
makes the same effects every time.

    tools/make_clips.py [--out DIR] [--only NAME...]
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
PEAK = 0.85

# ---- Building blocks -----------------------------------------------------------------------


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def noise(seconds, rng):
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def tone(freq, seconds, shape="sine", freq_end=None):
    """A tone whose pitch slides from freq to freq_end."""
    n = int(seconds * RATE)
    out, phase = [], 0.0
    end = freq if freq_end is None else freq_end
    for i in range(n):
        f = freq + (end - freq) * i / max(n - 1, 1)
        phase += f / RATE
        p = phase % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * p)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "saw":
            v = 2.0 * p - 1.0
        else:  # triangle
            v = 4.0 * abs(p - 0.5) - 1.0
        out.append(v)
    return out


def envelope(samples, attack, decay_power=1.0, hold=0.0):
    """Linear attack, optional hold, then a fall to silence shaped by decay_power."""
    n = len(samples)
    a = max(int(attack * RATE), 1)
    h = int(hold * RATE)
    out = []
    for i, s in enumerate(samples):
        if i < a:
            g = i / a
        elif i < a + h:
            g = 1.0
        else:
            t = (i - a - h) / max(n - a - h, 1)
            g = (1.0 - t) ** decay_power
        out.append(s * g)
    return out


def lowpass(samples, cutoff):
    k = 1.0 - math.exp(-2 * math.pi * cutoff / RATE)
    out, y = [], 0.0
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [s - l for s, l in zip(samples, low)]


def bandpass(samples, lo, hi):
    return lowpass(highpass(samples, lo), hi)


def sweep_lowpass(samples, start, end):
    """A low-pass whose cutoff glides from start to end: the tail of a blast dulls."""
    out, y, n = [], 0.0, len(samples)
    for i, s in enumerate(samples):
        c = start + (end - start) * i / max(n - 1, 1)
        y += (1.0 - math.exp(-2 * math.pi * c / RATE)) * (s - y)
        out.append(y)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        for i, s in enumerate(t):
            out[i] += s
    return out


def gain(samples, g):
    return [s * g for s in samples]


def at(samples, seconds, total=None):
    """The samples, starting `seconds` into a track."""
    out = silence(seconds) + samples
    if total is not None:
        out = (out + silence(total))[: int(total * RATE)]
    return out


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def drive(samples, amount):
    """Soft clipping: grit for guns and radio voices."""
    return [math.tanh(s * amount) for s in samples]


def normalise(samples, peak=PEAK):
    top = max((abs(s) for s in samples), default=0.0)
    return gain(samples, peak / top) if top > 0 else samples


def fade_edges(samples, seconds=0.004):
    """No click where a clip starts or stops."""
    n = min(int(seconds * RATE), len(samples) // 2)
    out = list(samples)
    for i in range(n):
        out[i] *= i / n
        out[-1 - i] *= i / n
    return out


# ---- Effects -------------------------------------------------------------------------------


def gunshot(rng, length, body_cutoff, crack_cutoff, boom_freq, boom_gain=0.6, tail=2.0):
    crack = envelope(highpass(noise(0.05, rng), crack_cutoff), 0.0005, 3.0)
    body = envelope(lowpass(noise(length, rng), body_cutoff), 0.001, tail)
    boom = envelope(tone(boom_freq, min(length, 0.25), "sine", boom_freq * 0.5), 0.001, 2.0)
    return drive(mix(gain(crack, 0.8), body, gain(boom, boom_gain)), 2.5)


def explosion(rng, length, cutoff=900.0, rumble=50.0):
    blast = envelope(sweep_lowpass(noise(length, rng), cutoff, 120.0), 0.004, 2.2)
    low = envelope(tone(rumble, length, "sine", rumble * 0.6), 0.01, 1.5)
    crackle = envelope(highpass(noise(0.15, rng), 2000.0), 0.001, 2.0)
    return drive(mix(blast, gain(low, 0.8), gain(crackle, 0.3)), 2.0)


def click(freq, length=0.03, shape="square"):
    return envelope(lowpass(tone(freq, length, shape), 6000.0), 0.0005, 3.0)


def beep(freq, length, shape="square"):
    return envelope(lowpass(tone(freq, length, shape), 5000.0), 0.003, 0.6, hold=length * 0.5)


def notes(seq, step, shape="square", decay=1.5, volume=0.5):
    """A jingle: frequencies (0 for a rest) a step apart, each ringing out."""
    out = []
    for f in seq:
        out.extend(envelope(tone(f, step, shape), 0.003, decay) if f else silence(step))
    return gain(lowpass(out, 4500.0), volume)


def footstep(rng, cutoff):
    thump = envelope(lowpass(noise(0.09, rng), cutoff), 0.002, 3.0)
    scuff = envelope(bandpass(noise(0.06, rng), 1500.0, 4000.0), 0.004, 2.0)
    return mix(thump, gain(at(scuff, 0.01), 0.25))


def metal_hit(rng, freqs, length):
    ring = mix(*[envelope(tone(f, length, "sine"), 0.001, 2.5) for f in freqs])
    knock = envelope(bandpass(noise(0.04, rng), 800.0, 5000.0), 0.0005, 3.0)
    return mix(gain(ring, 0.35), knock)


def music_loop(chords, bass, beats, bpm, rng, lead=None):
    """A short seamless loop: pad chords, a bass line, kick and hat."""
    beat = 60.0 / bpm
    total = beats * beat
    n = int(total * RATE)
    out = [0.0] * n

    def put(samples, start):
        s = int(start * RATE)
        for i, v in enumerate(samples):
            if s + i < n:
                out[s + i] += v

    per_chord = beats / len(chords)
    for c, chord in enumerate(chords):
        pad = mix(*[tone(f, per_chord * beat, "saw") for f in chord])
        put(gain(envelope(lowpass(pad, 1400.0), 0.05, 0.5), 0.12), c * per_chord * beat)
    for b in range(beats):
        put(gain(envelope(tone(bass[b % len(bass)], beat * 0.9, "triangle"), 0.005, 1.2), 0.5),
            b * beat)
        put(gain(envelope(tone(110.0, 0.15, "sine", 40.0), 0.001, 2.0), 0.9), b * beat)
        put(gain(envelope(highpass(noise(0.04, rng), 6000.0), 0.0005, 3.0), 0.15),
            b * beat + beat / 2)
    if lead:
        step = total / len(lead)
        for i, f in enumerate(lead):
            if f:
                put(gain(envelope(tone(f, step, "square"), 0.004, 1.3), 0.12), i * step)
    return out


def hz(note):
    """'A4' -> 440 Hz."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    base = names[note[0]]
    rest = note[1:]
    if rest.startswith("#"):
        base, rest = base + 1, rest[1:]
    elif rest.startswith("b"):
        base, rest = base - 1, rest[1:]
    return 440.0 * 2 ** ((base + 12 * (int(rest) - 4)) / 12)


def H(*ns):
    return [hz(n) if n else 0 for n in ns]


def effects():
    """Name -> a function making the clip from a seeded generator."""
    fx = {}

    # Buttons and menus.
    fx["click"] = lambda r: mix(click(1800), gain(click(900, 0.02), 0.5))
    fx["play_sound"] = lambda r: concat(click(1400), click(2100))
    fx["last_click"] = lambda r: concat(click(1200), silence(0.03), beep(1600, 0.12, "triangle"))
    fx["back_btn"] = lambda r: envelope(tone(900, 0.09, "triangle", 500), 0.002, 1.5)
    fx["buy_btn"] = lambda r: notes(H("E6", "B6"), 0.08, "square", 1.2, 0.6) + \
        envelope(tone(hz("E7"), 0.2, "sine"), 0.002, 2.0)
    fx["coin"] = lambda r: notes(H("B5", "E6"), 0.07, "square", 1.2, 0.6)
    fx["upgrade_btn"] = lambda r: notes(H("C5", "E5", "G5", "C6"), 0.06, "square", 1.3, 0.6)
    fx["weapon_equip_btn"] = lambda r: mix(metal_hit(r, [1200, 2900], 0.25),
                                           at(metal_hit(r, [900, 2300], 0.2), 0.08))
    fx["medic_sound"] = lambda r: mix(envelope(bandpass(noise(0.35, r), 2000, 7000), 0.05, 1.0),
                                      gain(notes(H("G5", "D6"), 0.12, "sine", 1.0), 0.6))
    fx["lock"] = lambda r: concat(metal_hit(r, [700, 1700], 0.12), click(400, 0.05))
    fx["first_level"] = lambda r: notes(H("G4", "C5", "E5", "G5", None, "E5", "G5"), 0.09,
                                        "square", 1.2, 0.5)
    fx["popup_hit"] = lambda r: mix(envelope(tone(180, 0.25, "sine", 60), 0.002, 2.0),
                                    gain(envelope(lowpass(noise(0.2, r), 1500), 0.002, 3.0), 0.5))

    # Alerts and timers.
    fx["spotted_sound"] = lambda r: concat(beep(1320, 0.09), silence(0.04), beep(1320, 0.09),
                                           silence(0.04), beep(1760, 0.16))
    fx["timer_tick"] = lambda r: mix(click(2500, 0.02, "sine"), gain(click(5000, 0.01), 0.4))
    fx["health_alarm"] = lambda r: concat(beep(880, 0.15), silence(0.1), beep(660, 0.15),
                                          silence(0.1))
    fx["hit_marker"] = lambda r: mix(click(3200, 0.025, "triangle"), click(4700, 0.02, "sine"))

    # Jingles.
    fx["success_music"] = lambda r: notes(H("C5", "E5", "G5", "C6", None, "G5", "C6", "E6"),
                                          0.12, "square", 1.0, 0.5)
    fx["fail_music"] = lambda r: notes(H("G4", "F#4", "F4", "E4", None, "C4"), 0.2, "saw",
                                       0.8, 0.5)

    # Guns.
    fx["rifle_fire"] = lambda r: gunshot(r, 0.25, 2500, 3000, 120)
    fx["pistol_fire"] = lambda r: gunshot(r, 0.18, 3500, 3500, 160, 0.4)
    fx["shotgun_fire"] = lambda r: gunshot(r, 0.45, 1600, 2500, 80, 0.8, 1.6)
    fx["sniper_fire"] = lambda r: mix(gunshot(r, 0.6, 2000, 2500, 70, 0.9, 1.4),
                                      gain(at(envelope(lowpass(noise(0.5, r), 500), 0.05, 1.5),
                                              0.1), 0.4))
    fx["npc_fire"] = lambda r: gunshot(r, 0.22, 2200, 3000, 130)
    fx["fire_sound"] = lambda r: concat(*[gunshot(r, 0.11, 2500, 3000, 120, tail=1.5)
                                          for _ in range(4)])
    fx["rocket_fire"] = lambda r: mix(envelope(bandpass(noise(0.7, r), 300, 3000), 0.02, 1.2),
                                      gain(envelope(tone(90, 0.4, "sine", 40), 0.001, 2.0), 0.7))
    fx["droid_laser"] = lambda r: envelope(lowpass(tone(1800, 0.22, "saw", 300), 6000), 0.001, 1.5)
    fx["dry_fire"] = lambda r: click(2200, 0.02, "square")
    fx["reload"] = lambda r: concat(metal_hit(r, [1500, 3100], 0.08), silence(0.25),
                                    envelope(bandpass(noise(0.1, r), 1000, 4000), 0.01, 1.0),
                                    silence(0.2), metal_hit(r, [1100, 2700], 0.12),
                                    click(700, 0.04))
    fx["weapon_switch"] = lambda r: concat(envelope(bandpass(noise(0.12, r), 800, 5000), 0.02, 1.0),
                                           metal_hit(r, [1300, 2600], 0.1))
    fx["zoom_in"] = lambda r: envelope(bandpass(noise(0.18, r), 2000, 6000), 0.05, 1.0)
    fx["melee_swing"] = lambda r: envelope(sweep_lowpass(noise(0.25, r), 600, 3500), 0.08, 1.2)
    fx["grenade_throw"] = lambda r: concat(click(900, 0.03), silence(0.05),
                                           envelope(bandpass(noise(0.2, r), 400, 2000), 0.05, 1.0))

    # Blasts.
    fx["explosion"] = lambda r: explosion(r, 1.2)
    fx["barrel_blast"] = lambda r: mix(explosion(r, 1.3, 1200, 60),
                                       gain(metal_hit(r, [300, 740, 1130], 0.6), 0.5))
    fx["explosion_large"] = lambda r: explosion(r, 1.8, 700, 40)
    fx["heli_destroy_sound"] = lambda r: mix(explosion(r, 2.0, 800, 45),
                                             at(gain(metal_hit(r, [200, 510, 830], 0.8), 0.6), 0.3),
                                             at(gain(explosion(r, 0.8, 1500), 0.5), 0.6))

    # Bodies and steps.
    for i, cutoff in enumerate((500, 650, 800, 420), 1):
        fx[f"footstep_{i}"] = lambda r, c=cutoff: footstep(r, c)
    fx["jump"] = lambda r: mix(footstep(r, 700), gain(envelope(tone(300, 0.1, "sine", 500), 0.01, 1.0), 0.2))
    fx["land"] = lambda r: mix(footstep(r, 400), gain(footstep(r, 300), 0.7))
    fx["body_fall"] = lambda r: mix(envelope(lowpass(noise(0.3, r), 300), 0.003, 2.0),
                                    at(gain(envelope(lowpass(noise(0.15, r), 500), 0.003, 2.0), 0.6), 0.12))
    fx["impact_flesh"] = lambda r: envelope(lowpass(noise(0.12, r), 900), 0.001, 2.5)
    fx["impact_metal"] = lambda r: metal_hit(r, [1900, 3700, 5200], 0.3)
    fx["impact_dirt"] = lambda r: envelope(bandpass(noise(0.15, r), 300, 2500), 0.001, 2.5)
    fx["head_shot_hit"] = lambda r: mix(envelope(lowpass(noise(0.1, r), 1500), 0.0005, 2.5),
                                        gain(click(4200, 0.02, "sine"), 0.6))
    for i, (f, shape) in enumerate(((420, "saw"), (520, "square")), 1):
        fx[f"pain_{i}"] = lambda r, f=f, s=shape: mix(
            metal_hit(r, [f * 2.1, f * 3.3], 0.2),
            gain(envelope(lowpass(tone(f, 0.3, s, f * 0.6), 2000), 0.005, 1.5), 0.5))
    fx["player_death"] = lambda r: mix(envelope(lowpass(tone(600, 1.4, "saw", 40), 1800), 0.01, 1.2),
                                       gain(explosion(r, 0.6, 1500), 0.5))

    # Music loops, seamless: whole beats, nothing ringing past the end.
    fx["menu_music"] = lambda r: music_loop(
        [H("A3", "C4", "E4"), H("F3", "A3", "C4"), H("C3", "E3", "G3"), H("G3", "B3", "D4")],
        H("A2", "A2", "F2", "F2", "C2", "C2", "G2", "G2"), 8, 100, r,
        lead=H("E5", None, "C5", "D5", "E5", None, "G5", "E5"))
    fx["battle_music"] = lambda r: music_loop(
        [H("D3", "F3", "A3"), H("D3", "F3", "A3"), H("Bb2", "D3", "F3"), H("C3", "E3", "G3")],
        H("D2", "D2", "D3", "D2", "Bb1", "Bb2", "C2", "C3"), 8, 130, r)
    return fx


# ---- Voice lines ---------------------------------------------------------------------------

# Name -> (words, style). The radio lines get a band-pass and a little grit; the announcer
# (the HUD's own voice) stays clean; grunts are low and rough.
RADIO, ANNOUNCER = "radio", "announcer"

VOICES = {
    "request_air_strike": ("Requesting air strike!", RADIO),
    "request_air_support": ("Requesting air support!", RADIO),
    "open_fire": ("Open fire!", RADIO),
    "mission_accomplish": ("Mission accomplished.", ANNOUNCER),
    "under_heavy_fire": ("We are under heavy fire!", RADIO),
    "player_killed_1": ("Man down!", RADIO),
    "player_killed_2": ("We lost one!", RADIO),
    "dead_sound": ("Man down!", RADIO),
    "mans_left_1": ("One man left.", RADIO),
    "mans_left_2": ("Two men left.", RADIO),
    "mans_left_3": ("Three men left.", RADIO),
    "mans_left_4": ("Four men left.", RADIO),
    "mans_left_5": ("Five men left.", RADIO),
    "dont_waste_bullet_1": ("Don't waste bullets!", RADIO),
    "dont_waste_bullet_2": ("Save your ammo!", RADIO),
    "golden_bullet_1": ("Great shot!", ANNOUNCER),
    "golden_bullet_2": ("Perfect shot!", ANNOUNCER),
    "head_shot": ("Head shot!", ANNOUNCER),
    "kill_them_all_1": ("Kill them all!", RADIO),
    "kill_them_all_2": ("Take them all down!", RADIO),
    "looser": ("You lose.", ANNOUNCER),
    "mission_accom_1": ("Mission accomplished!", ANNOUNCER),
    "mission_accom_2": ("Area secured. Well done!", ANNOUNCER),
    "random_military_sound": ("Alpha team, move up. Bravo, cover the left flank.", RADIO),
    "shoot_for_head": ("Shoot for the head!", RADIO),
    "try_again": ("Try again.", ANNOUNCER),
    "try_some_time": ("Try some other time.", ANNOUNCER),
    "you_are_notgood": ("You are not good enough.", ANNOUNCER),
    "you_not_forjob": ("You are not cut out for this job.", ANNOUNCER),
    "you_are_spotted_1": ("You are spotted!", RADIO),
    "you_are_spotted_2": ("They have seen you!", RADIO),
    "generic_mission_fail_1": ("Mission failed.", ANNOUNCER),
    "generic_mission_fail_2": ("We failed the mission.", ANNOUNCER),
    "wave_sounds_1": ("Here comes the next wave!", RADIO),
    "wave_sounds_2": ("More enemies incoming!", RADIO),
    "level_start_1": ("Move out!", RADIO),
    "level_start_2": ("Let's go, soldier!", RADIO),
    "level_start_3": ("Clear the area!", RADIO),
    "health_75": ("Armour at seventy five percent.", ANNOUNCER),
    "health_50": ("Armour at fifty percent.", ANNOUNCER),
    "health_25": ("Armour critical!", ANNOUNCER),
    "enemy_die_1": ("Aargh!", "grunt"),
    "enemy_die_2": ("Ugh!", "grunt"),
    "enemy_die_3": ("Nooo!", "grunt"),
    "stay_1": ("Holding position.", RADIO),
    "stay_2": ("Staying here.", RADIO),
    "follow_1": ("Right behind you.", RADIO),
    "follow_2": ("Following your lead.", RADIO),
    "move_to_1": ("Moving!", RADIO),
    "move_to_2": ("On my way!", RADIO),
    "joke_1": ("Nice paint job, robot.", RADIO),
    "joke_2": ("Do robots dream of oil?", RADIO),
    "taunt_1": ("Come and get me!", RADIO),
    "taunt_2": ("Is that all you've got?", RADIO),
    "alert_1": ("Contact!", RADIO),
    "alert_2": ("Enemy spotted!", RADIO),
}

# Style -> (espeak-ng voice, words a minute, pitch 0..99).
STYLES = {
    RADIO: ("en-us", 165, 35),
    ANNOUNCER: ("en-gb", 150, 30),
    "grunt": ("en-us", 120, 20),
}


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise SystemExit(f"{path}: expected 16-bit samples")
        channels, rate = w.getnchannels(), w.getframerate()
        raw = w.readframes(w.getnframes())
    frames = struct.unpack(f"<{len(raw) // 2}h", raw)
    mono = [sum(frames[i:i + channels]) / channels / 32768.0
            for i in range(0, len(frames), channels)]
    if rate != RATE:  # resample in a straight line; espeak-ng already speaks at 22050
        step = rate / RATE
        mono = [mono[min(int(i * step), len(mono) - 1)] for i in range(int(len(mono) / step))]
    return mono


def trim(samples, threshold=0.01, pad=0.03):
    idx = [i for i, s in enumerate(samples) if abs(s) > threshold]
    if not idx:
        return samples
    p = int(pad * RATE)
    return samples[max(idx[0] - p, 0): idx[-1] + p]


def speak(text, style, tmp):
    voice, speed, pitch = STYLES[style]
    out = os.path.join(tmp, "line.wav")
    subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-p", str(pitch), "-w", out, text],
                   check=True)
    s = trim(read_wav(out))
    if style == RADIO:
        s = drive(bandpass(normalise(s, 1.0), 350.0, 3200.0), 3.0)
        s = concat(click(2400, 0.015, "sine"), s, click(1800, 0.015, "sine"))  # key up, key down
    elif style == "grunt":
        s = drive(lowpass(s, 2500.0), 2.0)
    return s


# ---- Output --------------------------------------------------------------------------------


def write_wav(path, samples):
    samples = normalise(fade_edges(samples))
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767)))))
                    for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "content", "clips"))
    parser.add_argument("--only", nargs="*", help="make only these clips")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    fx = effects()
    wanted = set(args.only) if args.only else set(fx) | set(VOICES)
    unknown = wanted - set(fx) - set(VOICES)
    if unknown:
        raise SystemExit("unknown clips: " + ", ".join(sorted(unknown)))
    if wanted & set(VOICES) and not shutil.which("espeak-ng"):
        raise SystemExit("espeak-ng is needed for the voice lines (scripts/setup installs it)")

    with tempfile.TemporaryDirectory() as tmp:
        for name in sorted(wanted):
            # Each clip draws from its own seed, so making one clip alone gives the same sound.
            rng = random.Random(name)
            if name in fx:
                samples = fx[name](rng)
            else:
                text, style = VOICES[name]
                samples = speak(text, style, tmp)
            write_wav(os.path.join(args.out, name + ".wav"), samples)
            print(f"{name}.wav  {len(samples) / RATE:.2f} s", file=sys.stderr)


if __name__ == "__main__":
    main()
