#!/usr/bin/env bash
# The example that `make run` shows: the bundled sung phrase (examples/vocal-phrase.wav, made by
# tools/make-example-phrase.cpp, its notes sung up to 41 cents out of tune) corrected by the
# plug-in as a session would render it offline: cantorel-host loads Cantorel.bundle through its
# entry point and renders the phrase through the AudioSuite type for its channels with
# correction on, key C, scale Major and correction time 0 (the notes snap to the scale at once).
#
# Then it opens the plug-in's editor in a host window, plays the phrase through the real-time type
# with the editor open and writes the editor as out/vocal-phrase-editor.png.
#
# The discrete controls take their value names ("On", "C"). The scale is a stored element rather
# than a host control: "currentScaleIndex" is its place in the list Chromatic, Major, Minor, Blues.
set -euo pipefail
build="${1:-build/release}"
host="$build/hosts/cantorel-host/cantorel-host"
in=examples/vocal-phrase.wav
out=out/vocal-phrase-corrected.wav
mkdir -p out
echo "== Correcting $in: key C, scale Major, correction time 0"
"$host" render "$in" "$out" \
  --set pitchCorrectionOnOff=On --set key=C --set pitchCorrectionTime=0 --element currentScaleIndex=1
echo "== The corrected phrase is in $out"
# The editor as it stands after the phrase has played through the real-time type with the same
# settings: the pitch graph shows the sung and the corrected pitch of the phrase's last seconds.
editor=out/vocal-phrase-editor.png
echo "== The editor after playing $in"
"$host" editor "$editor" --render "$in" \
  --set pitchCorrectionOnOff=On --set key=C --set pitchCorrectionTime=0 --element currentScaleIndex=1
echo "== The editor is in $editor"
