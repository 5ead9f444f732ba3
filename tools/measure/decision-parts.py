#!/usr/bin/env python3
"""Moves each part of the engine's decision (voice, sound above the range, or nothing) one at a time
and lists the engine's tests that then fail.

Each part is a clause switched off or a tuned value switched off, raised or lowered (below: the
part, the direction, the file, the text as it stands and the text put in its place). For each, the
script changes the text in TREE, builds the engine's test program in TREE's build folder, runs it
(in N shards side by side), and puts the text back; it prints one line a part and direction: the
tests that fail, "-" where none does, "BUILD FAILED" where the build refuses the value (a
static_assert holds it). A test program that dies is no list of failed tests: its shard's line
starts with "CRASHED (signal NAME in TEST)", the test it was running, and one that ends with a
status other than its own pass or fail with "EXITED WITH STATUS N"; the tests that failed in the
shards are listed after it.

TREE must be a checkout without changes of its own, its release build configured (`make
build-release`); the script refuses any other. One move takes a build of a file or two and the
engine's tests: about a minute on three processors.

Usage:

  decision-parts.py --tree DIR [--build build/release] [--jobs N] [PART ...]
"""
import argparse
import os
import re
import signal
import subprocess
import sys

PR = 'morwick/common/engine/PitchReader.cpp'
FP = 'morwick/common/engine/FramePeriod.cpp'
FH = 'morwick/common/engine/FramePeriod.h'

def const(part, f, name, value, off, up, down):
    # The engine's files keep their tuned values as constants of the file; FramePeriod.h, those the
    # reader shares with the frame, as constants of its class.
    declared = 'static constexpr float' if f == FH else 'const float'
    old = f'{declared} {name} = {value};'
    rows = []
    for d, v in (('off', off), ('up', up), ('down', down)):
        if v is not None:
            rows.append((part, d, f, old, f'{declared} {name} = {v};'))
    return rows

PARTS = []
PARTS += [('nothing-to-read', 'off', PR,
           '  if (winner < 0 || !(voicing > 0.0f)) return Verdict{0.0f, false};',
           '  if (false) return Verdict{0.0f, false};')]
PARTS += [('clear-period', 'off', PR,
           '    if (own.clear && !AtAMultiple(voicedPitch, own.pitch, kVoiceNearSemitones))',
           '    if (false && own.clear && !AtAMultiple(voicedPitch, own.pitch, kVoiceNearSemitones))')]
PARTS += const('kVoiceNearSemitones', PR, 'kVoiceNearSemitones', '3.0f', '0.0f', '6.0f', '1.5f')
PARTS += [('clear-beside-the-band', 'off', PR,
           '    if (own.clear && !AtAMultiple(chosen.pitch, own.pitch, kWholeMultipleSemitones))',
           '    if (false && own.clear && !AtAMultiple(chosen.pitch, own.pitch, kWholeMultipleSemitones))')]
PARTS += [('bottom-repeats-clearly', 'off', PR,
           '  if (!clearBefore && !frame.RepeatsClearly(RepeatAt(moved)) && frame.RepeatsClearly(RepeatAt(reading)))',
           '  if (false && !clearBefore && !frame.RepeatsClearly(RepeatAt(moved)) && frame.RepeatsClearly(RepeatAt(reading)))'),
          ('clear-voice-before', 'off', PR,
           '  if (!clearBefore && !frame.RepeatsClearly(RepeatAt(moved)) && frame.RepeatsClearly(RepeatAt(reading)))',
           '  if (!frame.RepeatsClearly(RepeatAt(moved)) && frame.RepeatsClearly(RepeatAt(reading)))')]
PARTS += const('kWholeMultipleSemitones', PR, 'kWholeMultipleSemitones', '0.5f', '0.0f', '1.0f', '0.25f')
PARTS += [('clear-multiple', 'off', PR,
           '''    if (voice > own.pitch && frame.InRange(voice)) return Verdict{voice, true, own.readAt};
    return Verdict{own.pitch, false, own.readAt};''',
           '''    if (false && voice > own.pitch && frame.InRange(voice)) return Verdict{voice, true, own.readAt};
    return Verdict{own.pitch, false, own.readAt};''')]
PARTS += const('kVoiceRepeats', FP, 'kVoiceRepeats', '0.5f', '-2.0f', '0.75f', '0.25f')
PARTS += const('kVoiceAperiodicity', FP, 'kVoiceAperiodicity', '0.6f', '1e9f', '1.2f', '0.3f')
PARTS += [('repeats-after-multiples', 'off', FP,
           '''  for (int32_t multiple = 2; multiple <= 3; ++multiple) {
    const int32_t lag = int32_t(float(multiple) * period + 0.5f);''',
           '''  for (int32_t multiple = 2; multiple <= 1; ++multiple) {
    const int32_t lag = int32_t(float(multiple) * period + 0.5f);''')]
PARTS += [('below-the-range', 'off', PR,
           'const bool repeats = frame.VoiceRepeats(repeat) && !frame.RepeatsBelowTheRange(repeat);',
           'const bool repeats = frame.VoiceRepeats(repeat);')]
PARTS += [('repeats-above', 'off', PR,
           'const bool above = repeats && !(voiceOf(repeat.pitch) > 0.0f);',
           'const bool above = false;')]
PARTS += [('octave-below-the-clear', 'off', PR,
           '&& own.clear && std::round(chosen.pitch / own.pitch) == 2.0f)',
           '&& own.clear && false)')]
PARTS += [('clear-multiple-unvoiced', 'off', PR,
           '''    if (!voiced && own.clear) {''', '''    if (false) {''')]
# Switched off, the voice stays at the pitch read.
PARTS += [('voice-holds-a-partial', 'off', PR,
           '''    const float voice = voiceOf(verdict.pitch);
    if (voice > 0.0f) {''',
           '''    const float voice = verdict.pitch;
    if (true) {''')]
PARTS += [('most-of-the-frame-above', 'off', PR,
           '  } else if (!(verdict.above > 0.0f)) {',
           '  } else if (false) {')]
PARTS += const('kMostPastTheVoices', PR, 'kMostPastTheVoices', '0.5f', '1.0f', '0.75f', '0.25f')
PARTS += const('kMostInOnePartial', PR, 'kMostInOnePartial', '0.5f', '2.0f', '0.75f', '0.25f')
PARTS += [('revision', 'off', PR,
           '''void PitchReader::Revise(const VerdictHistory& history, int32_t d, float voice) {
  if (!(history.voice[d] > 0.0f)) return;''',
           '''void PitchReader::Revise(const VerdictHistory& history, int32_t d, float voice) {
  return;
  if (!(history.voice[d] > 0.0f)) return;''')]
PARTS += const('kSameSoundOctaves', PR, 'kSameSoundOctaves', '1.0f / 24.0f', '-1.0f', '1.0f / 12.0f', '1.0f / 48.0f')
PARTS += [('within-the-range', 'off', PR,
           '  if (verdict.voiced && !(verdict.pitch >= lowest && verdict.pitch <= highest)) verdict.voiced = false;',
           '  if (false) verdict.voiced = false;')]
PARTS += const('kPeriodPlacementCorrelation', PR, 'kPeriodPlacementCorrelation', '0.95f', '2.0f', '0.975f', '0.9f')
PARTS += const('kPeriodPlacementCents', PR, 'kPeriodPlacementCents', '100.0f', '0.0f', '200.0f', '50.0f')
PARTS += const('kShortPeriodPlacementCorrelation', PR, 'kShortPeriodPlacementCorrelation', '0.85f', '2.0f', '0.9f',
               '0.7f')
PARTS += [('short-period-above-the-top', 'off', PR,
           'return repeat.atThePeriod && repeat.pitch <= grid.highestPitch && frame.HoldsASpectrum() &&',
           'return repeat.atThePeriod && frame.HoldsASpectrum() &&'),
          ('short-period-fundamental', 'off', PR,
           '''frame.HoldsASpectrum() &&
         HoldsAPartial(repeat.pitch, repeat.pitch, NoiseBound());''',
           'frame.HoldsASpectrum();')]
PARTS += [('placement-span', 'off', PR,
           'return reading.moved ? span : std::max(2, span);',
           'return span;'),
          ('placement-span-moved', 'two lags', PR,
           'return reading.moved ? span : std::max(2, span);',
           'return std::max(2, span);')]
PARTS += const('kNoiseShare', PR, 'kNoiseShare', '0.5f', '0.0f', '1.0f', '0.25f')
PARTS += [('noise-bound-floor', 'off', PR,
           'return std::max(kLeastShare, kNoiseShare * float(frame.NoiseBinShare()));',
           'return kNoiseShare * float(frame.NoiseBinShare());')]
PARTS += const('kProminence', PR, 'kProminence', '4.0f', '0.0f', '8.0f', '2.0f')
PARTS += const('kNoiseUnderATone', PR, 'kNoiseUnderATone', '1.0f / 11.0f', '0.0f', '2.0f / 11.0f', '0.5f / 11.0f')
PARTS += const('kLeastShare', PR, 'kLeastShare', '0.001f', '0.0f', '0.002f', '0.0005f')
PARTS += [('multiples-of-the-reading', 'off', PR,
           '''  for (int32_t multiple = 1; float(multiple) * pitch <= highestVoice; ++multiple)
    if (HoldsAPartial(float(multiple) * pitch, pitch, least)) return pitch;''',
           '''  for (int32_t multiple = 1; multiple <= 1 && float(multiple) * pitch <= highestVoice; ++multiple)
    if (HoldsAPartial(float(multiple) * pitch, pitch, least)) return pitch;''')]
PARTS += [('second-and-third', 'off', PR,
           '''    if (HoldsAPartial(2.0f * voice, voice, least) && HoldsAPartial(3.0f * voice, voice, least)) return voice;
  }
  return 0.0f;''',
           '''    if (false && HoldsAPartial(2.0f * voice, voice, least) && HoldsAPartial(3.0f * voice, voice, least)) return voice;
  }
  return 0.0f;''')]
PARTS += [('lowest-partial-above', 'off', PR,
           'for (int32_t divisor = int32_t(loudest / highestVoice); divisor >= 2; --divisor) {',
           'for (int32_t divisor = 0; divisor >= 2; --divisor) {')]
PARTS += [('past-the-skirts', 'off', FP,
           '  if (skirts > 0.0f && loudest != 0 && looked < binsTo(end) &&',
           '  if (false && skirts > 0.0f && loudest != 0 && looked < binsTo(end) &&')]
PARTS += const('kHighestVoiceFactor', FH, 'kHighestVoiceFactor', '1.0594631f', '1.0f', '1.122462f', '1.0293022f')
PARTS += [('voice-without-its-fundamental', 'off', PR,
           '''    const float voice = VoiceWithoutItsFundamental();
    if (voice > 0.0f) frame.ReadAtAVoice(voice);''',
           '''    const float voice = VoiceWithoutItsFundamental();
    if (false && voice > 0.0f) frame.ReadAtAVoice(voice);''')]
PARTS += const('kClearRepeat', FP, 'kClearRepeat', '0.95f', '2.0f', '0.975f', '0.9f')
PARTS += const('kClearAperiodicity', FP, 'kClearAperiodicity', '0.15f', '-1.0f', '0.3f', '0.075f')
PARTS += const('kHalfSemitoneBelow', FP, 'kHalfSemitoneBelow', '0.97153009f', '1.0f', '0.94387431f', '0.98566319f')
PARTS += const('kSemitoneBelow', FH, 'kSemitoneBelow', '0.94387431f', '0.97153009f', '0.89089872f', '0.95760328f')
PARTS += const('kLowestVoice', FP, 'kLowestVoice', '20.0f', '0.0f', '21.0f', '19.0f')


def run_tests(program, tree, shards):
    """Runs `program` in `shards` shards side by side; answers what went wrong (crashes and exits
    that are neither pass nor fail, as the line shows them) and the names of the tests that failed."""
    runs = []
    for index in range(shards):
        env = dict(os.environ, GTEST_TOTAL_SHARDS=str(shards), GTEST_SHARD_INDEX=str(index))
        runs.append(subprocess.Popen([program], cwd=tree, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, text=True, errors='replace'))
    wrong, failed = [], set()
    for run in runs:
        out, _ = run.communicate()
        own = set(re.findall(r'^\[  FAILED  \] ([A-Za-z][\w./]*)', out, re.M))
        failed |= own
        if run.returncode < 0:
            # The test it was running: the last one started that neither passed nor failed.
            ended = set(re.findall(r'^\[ +(?:OK|FAILED|SKIPPED) +\] ([A-Za-z][\w./]*)', out, re.M))
            started = [t for t in re.findall(r'^\[ RUN +\] ([A-Za-z][\w./]*)', out, re.M) if t not in ended]
            try:
                name = signal.Signals(-run.returncode).name
            except ValueError:
                name = str(-run.returncode)
            wrong.append(f'CRASHED (signal {name} in {started[-1] if started else "no test"})')
        elif run.returncode not in (0, 1) or (run.returncode == 1) != bool(own):
            wrong.append(f'EXITED WITH STATUS {run.returncode}')
    return wrong, sorted(failed)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--tree', required=True)
    parser.add_argument('--build', default='build/release')
    parser.add_argument('--jobs', type=int, default=2)
    parser.add_argument('parts', nargs='*')
    args = parser.parse_args()
    status = subprocess.run(['git', 'status', '--porcelain', '--untracked-files=no'], cwd=args.tree,
                            capture_output=True, text=True)
    if status.returncode != 0 or status.stdout.strip():
        sys.exit(f'decision-parts.py: {args.tree} is no checkout without changes of its own')
    program = os.path.join(args.tree, args.build, 'tests', 'tests_morwick_common_engine')
    only = set(args.parts)
    for part, direction, name, old, new in PARTS:
        if only and part not in only:
            continue
        key = f'{part} {direction}'
        path = os.path.join(args.tree, name)
        with open(path) as f:
            text = f.read()
        if text.count(old) != 1:
            print(f'{key}: the text to change is not in {name} once', flush=True)
            continue
        try:
            with open(path, 'w') as f:
                f.write(text.replace(old, new))
            built = subprocess.run(['cmake', '--build', args.build, '-j', str(args.jobs), '--target',
                                    'tests_morwick_common_engine'], cwd=args.tree, capture_output=True, text=True)
            if built.returncode != 0:
                print(f'{key}: BUILD FAILED', flush=True)
                continue
            wrong, failed = run_tests(program, args.tree, max(1, args.jobs))
            print(f'{key}: {" ".join(wrong + failed) if wrong or failed else "-"}', flush=True)
        finally:
            with open(path, 'w') as f:
                f.write(text)
    # The build left as it was.
    subprocess.run(['cmake', '--build', args.build, '-j', str(args.jobs), '--target', 'tests_morwick_common_engine'],
                   cwd=args.tree, capture_output=True)


if __name__ == '__main__':
    main()
