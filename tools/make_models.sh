#!/bin/sh
# Remakes all the art made by code, then checks the models:
#   textures (content/textures/), sprites (content/sprites/), models (content/models/),
#   the title and screen backgrounds (rendered), the desktop icons (rendered, packaging/icons/),
#   and the previews in docs/art/.
#   tools/make_models.sh             everything
#   tools/make_models.sh --no-render textures, sprites, models and the check only
# Needs Blender 3.4 and numpy (Debian: blender python3-numpy), and xvfb-run (xvfb) to render
# without a display. The build never runs this.
set -e
cd "$(dirname "$0")/.."
BLENDER="blender -b --factory-startup"
RENDER="$BLENDER"
if [ -z "$DISPLAY" ]; then RENDER="xvfb-run -a $BLENDER"; fi
python3 tools/make_textures.py
python3 tools/make_sprites.py
$BLENDER -P tools/blender/make_models.py -- --out content/models
if [ "$1" = "--no-render" ]; then
  $BLENDER -P tools/blender/check_models.py
else
  $RENDER -P tools/blender/check_models.py -- --preview docs/art
  $RENDER -P tools/blender/screens.py
  $RENDER -P tools/blender/icon.py
fi
