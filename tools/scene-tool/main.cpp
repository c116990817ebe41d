// scene-tool: compiles the readable text form of a scene into a scene file, and
// prints a scene file back in that form through the game's own scene reader, so that
// build and dump round-trip and a reviewer sees what the game reads.
//
//   scene-tool build SOURCE OUT.slm
//   scene-tool dump FILE
//   scene-tool dump ARCHIVE PATH
#include <cstdio>
#include <cstring>

#include "scenetool.h"

namespace {

// Picks one of two commands from the argument count and the first word, and passes the remaining
// arguments on unchanged. Compiling and printing happen behind BuildScene and DumpScene, whose
// result becomes the exit code. A command line that fits no form gets this text on stderr and exit
// code 2. The text is a raw string literal, so backslashes and quotes print as typed, and a
// closing parenthesis directly followed by a double quote would end it early.
const char kUsage[] = R"(usage: scene-tool build SOURCE OUT.slm
       scene-tool dump FILE
       scene-tool dump ARCHIVE PATH      (an entry such as scenes\town\town_square.slm)

The text form: one directive a line; cells separated by blanks; texts in double
quotes ("" for a quote, ^^ for ^, ^HH for a byte below 32); '#' starts a comment.
Chunks are written in the order of the lines.

Scene:
  scene TEXT            SCEN, the scene's own path (its last part names the location)
  screen TEXT           PUZZ, the screen word and an optional second word
  previous TEXT         PREV
  show N | dim N | scroll N             SHOW (default 1), LOAD (0), SCRL (0)
  ambient COND PATH     a MUSC pair       start COND COMMANDS   an EVNT pair
  hint COND COMMANDS    a HINT pair       skip COND COMMANDS    a SKIP pair
                        (consecutive lines of one kind make one chunk)
  object TAG ... end    an object: 2DOB 2DAN BINK SPOT ITEM PATH PART
  done                  DONE, the end of the file
  raw ITEM...           bytes as they stand: hex digits (4E454353), "text" (no zero),
                        i16:N, i32:N, f32:X, tag:ABCD (stored reversed, as tags are)
Object record (every class):
  file TEXT  name TEXT  position X Y Z  rotation YAW PITCH ROLL  rect L T R B
  scale S | scale X Y Z  action COMMANDS  description COND TEXT  when COND COMMANDS
  visible COND  cursor N  cursor-when COND N  polygon X Y X Y ...  locked N
  ignore-clicks N  sound PATH  sound-flag N  sound-frame N  reserved1 N  reserved2 N
SPRT (all but PART):    scrolling none|left|right|up|down SPEED
2DSP (2DAN):  flags N  fps F  interval F  loops N  increment N  start-frame N
              sound-direction N
BNKX (BINK):  loop N              HOTS (SPOT):  over TEXT  over-sound PATH  click-sound PATH
ITEM (ITEM):  set N  bonus N  required N        PA7H (PATH):  path-type N
SYST (PART):  colour R G B  velocity X Y Z  density N  frequency F  intensity N
              radius N  bounce FACTOR MAX  size F  lifespan F  type N
              cycle ON? ONTIME OFFTIME  glow N  preload N  wiggle FACTOR SPEED
              gravity F  fade-times IN OUT  variance X Y Z
Texts longer than the game's reader keeps are refused (scene conditions 255
characters, ambient paths 259, start, hint and skip scripts 515, object texts 32766),
and so are directives after "done", which the reader never reaches.
Fields left out keep the class defaults. For broken fixtures: fields N (the record's
field count), sprt-fields N|none and chunk-fields N|none (a chunk's count, or no chunk).

dump prints this form from what the game's scene reader read: the settings and lists,
then every object in file order, values that differ from the defaults only. Pictures
are not loaded, so the popup layout does not move anything in a dump.
)";

// Code 2 keeps a malformed command line apart from a build that ran and failed, which returns 1.
int Usage()
{
    // fputs takes no format string, so a percent sign added to the text would print as it is.
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

// argc includes the program's name, so "build a.txt b.slm" arrives as 4. Each test checks the
// count before it reads argv[1], which may not exist.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "build") == 0)
        return BuildScene(argv[2], argv[3]);
    // The two null arguments tell DumpScene to read a plain file on disk.
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return DumpScene(argv[2], nullptr, nullptr);
    // Same count as build, so only the command word separates them. Here the file path is null and
    // the archive and entry are given.
    if (argc == 4 && std::strcmp(argv[1], "dump") == 0)
        return DumpScene(nullptr, argv[2], argv[3]);
    // Reached with no arguments, an unknown command or a wrong count; surplus arguments are
    // refused, not ignored.
    return Usage();
}
