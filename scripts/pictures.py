"""The pictures of docs/images, drawn by the commands docs/images/pictures.txt
records for them.

  python3 scripts/pictures.py --lab build/lab/KelmiraLab draw [--overwrite] [NAME ...]
  python3 scripts/pictures.py --lab build/lab/KelmiraLab check [NAME ...]

draw writes each picture (never over an existing one without --overwrite,
always whole, then renamed into place); check draws each into a scratch
folder and says which no longer match (exit status 1). Needs an X display
(source scripts/xvfb.sh; start_xvfb) and, for the .gif, ImageMagick.
"""
import argparse
import concurrent.futures
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
IMAGES = os.path.join(ROOT, "docs", "images")
MANIFEST = os.path.join(IMAGES, "pictures.txt")
LAB_TIMEOUT = 300
ROW_GAP = 8
# As the tests' reference pictures are held (tests/support/TestImages.h): a
# pixel differs when a channel is off by more than 48, and a picture when
# more than 100 pixels differ.
CHANNEL_TOLERANCE = 48
MAX_DIFFERING_PIXELS = 100


class Picture:
    def __init__(self, name, kind, parts, options):
        self.name = name      # "01-start.png"
        self.kind = kind      # "shot", "row" or "record"
        self.parts = parts    # row: each picture's own options; record: [crop]
        self.options = options


def expand_keys(options):
    """--keys "w M*8" -> --keys "w M M M M M M M M"."""
    out = list(options)
    for i, option in enumerate(out[:-1]):
        if option == "--keys":
            words = []
            for word in out[i + 1].split():
                match = re.fullmatch(r"(\S+)\*(\d+)", word)
                words += [match.group(1)] * int(match.group(2)) if match else [word]
            out[i + 1] = " ".join(words)
    return out


def read_manifest(path=MANIFEST):
    pictures = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, rest = line.partition(" ")
            rest = rest.strip()
            match = re.match(r"(row|record)\(([^)]*)\)\s*(.*)$", rest)
            if match:
                kind, inside, rest = match.groups()
                parts = [shlex.split(p) for p in inside.split("|")] if kind == "row" else [inside.strip()]
            else:
                kind, parts = "shot", []
            if not re.fullmatch(r"[\w.-]+\.(png|gif)", name) or (kind == "record") != name.endswith(".gif"):
                raise ValueError("%s:%d: %r is not a picture's line" % (path, number, line))
            pictures.append(Picture(name, kind, parts, expand_keys(shlex.split(rest))))
    return pictures


def run_lab(lab, args, folder):
    """KelmiraLab args in its own folder (where its Kelmira.glsl is); raises
    RuntimeError with its standard error when it fails."""
    done = subprocess.run([os.path.abspath(lab)] + args, cwd=os.path.dirname(os.path.abspath(lab)),
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True, timeout=LAB_TIMEOUT)
    if done.returncode != 0:
        raise RuntimeError("KelmiraLab %s: exit status %d\n%s" % (shlex.join(args), done.returncode, done.stderr))


def draw(picture, lab, out):
    """Draws picture into the file out (which must not exist)."""
    work = tempfile.mkdtemp(prefix="kelmira-picture-")
    try:
        if picture.kind == "shot":
            run_lab(lab, ["--screenshot", out] + picture.options, work)
        elif picture.kind == "row":
            images = []
            for k, own in enumerate(picture.parts):
                path = os.path.join(work, "%d.png" % k)
                run_lab(lab, ["--screenshot", path] + expand_keys(own) + picture.options, work)
                with Image.open(path) as image:
                    images.append(image.convert("RGB"))
            width = sum(i.width for i in images) + ROW_GAP * (len(images) - 1)
            row = Image.new("RGB", (width, max(i.height for i in images)), (255, 255, 255))
            x = 0
            for image in images:
                row.paste(image, (x, 0))
                x += image.width + ROW_GAP
            row.save(out)
        else:
            frames = os.path.join(work, "frames")
            run_lab(lab, ["--record", frames] + picture.options, work)
            names = sorted(os.listdir(frames))
            subprocess.run(["convert", "-delay", "4", "-loop", "0"] + [os.path.join(frames, n) for n in names] +
                           ["-crop", picture.parts[0], "+repage", "-layers", "Optimize", out],
                           check=True, stdin=subprocess.DEVNULL, timeout=LAB_TIMEOUT)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def frames_of(path):
    """Every frame of a picture as RGB (one for a PNG)."""
    frames = []
    with Image.open(path) as image:
        for k in range(getattr(image, "n_frames", 1)):
            image.seek(k)
            frames.append(image.convert("RGB"))
    return frames


def differing_pixels(a, b):
    diff = ImageChops.difference(a, b)
    bands = [band.point(lambda v: 255 if v > CHANNEL_TOLERANCE else 0) for band in diff.split()]
    off = ImageChops.lighter(ImageChops.lighter(bands[0], bands[1]), bands[2])
    return off.histogram()[255]


def compared_region(picture):
    """The box of the scene check compares: the whole picture, or with the
    panels the scene's region (--size, 800x600 unless given), beside which
    the panels lie (compared_panels)."""
    if picture.kind != "shot" or "--no-overlay" in picture.options:
        return None
    size = picture.options[picture.options.index("--size") + 1] if "--size" in picture.options else "800x600"
    width, height = (int(v) for v in size.split("x"))
    return (0, 0, width, height)


# The panels top to bottom, as the Lab stacks them in its column; the meshes,
# frames and shaders panel shows the machine's frame and rebuild times and
# the checkout's path, so it is the one panel not compared.
PANELS = ("matrices", "frame inspector", "meshes, frames and shaders", "controls")
VARYING_PANELS = ("meshes, frames and shaders",)
# A panel is drawn the same from run to run (its text in pixels aligned to
# the screen's), so it is held to every pixel: a digit of another value, as
# "step 0.02" for "step 0.01", differs in some 15.
PANEL_MAX_DIFFERING_PIXELS = 0


def panel_boxes(frame, scene_width):
    """Each panel's box in a picture with the panels, top to bottom: a run of
    rows with a pixel drawn right of the scene (the panels lie apart, with
    the clear colour between them)."""
    column = frame.crop((scene_width, 0, frame.width, frame.height))
    boxes, top = [], None
    for y in range(column.height + 1):
        drawn = y < column.height and column.crop((0, y, column.width, y + 1)).getbbox() is not None
        if drawn and top is None:
            top = y
        elif not drawn and top is not None:
            boxes.append((scene_width, top, frame.width, y))
            top = None
    return boxes


def compared_panels(frame, scene_width):
    """(name, box) of each panel compared, or a string saying why the panels
    drawn cannot be told apart."""
    boxes = panel_boxes(frame, scene_width)
    if len(boxes) != len(PANELS):
        return "%d panels beside the scene, not %d" % (len(boxes), len(PANELS))
    return [(name, box) for name, box in zip(PANELS, boxes) if name not in VARYING_PANELS]


def mismatch(drawn, kept, region=None):
    """Why the picture kept differs from the one drawn, or None. With a
    region: that region, and the panels beside it (compared_panels) as the
    drawn picture lays them out, each held to PANEL_MAX_DIFFERING_PIXELS."""
    a, b = frames_of(drawn), frames_of(kept)
    boxes = [(None, None, MAX_DIFFERING_PIXELS)]
    if region is not None and a[0].size == b[0].size:
        panels = compared_panels(a[0], region[2])
        if isinstance(panels, str):
            return panels
        boxes = [("the scene", region, MAX_DIFFERING_PIXELS)] + [
            ("the %s panel" % name, box, PANEL_MAX_DIFFERING_PIXELS) for name, box in panels]
    if len(a) != len(b):
        return "%d frames drawn, %d kept" % (len(a), len(b))
    for k, (x, y) in enumerate(zip(a, b)):
        if x.size != y.size:
            return "frame %d: %dx%d drawn, %dx%d kept" % (k + 1, x.width, x.height, y.width, y.height)
        for name, box, most in boxes:
            off = differing_pixels(x.crop(box), y.crop(box)) if box else differing_pixels(x, y)
            if off > most:
                return "frame %d: %d pixels differ%s" % (k + 1, off, " in " + name if name else "")
    return None


def drawn_into(folder, picture, lab):
    out = os.path.join(folder, picture.name)
    draw(picture, lab, out)
    return out


def chosen(pictures, names):
    unknown = set(names) - {p.name for p in pictures}
    if unknown:
        raise SystemExit("pictures.py: no picture named %s in %s" % (", ".join(sorted(unknown)), MANIFEST))
    return [p for p in pictures if not names or p.name in names]


def check(pictures, lab, jobs=4):
    """(name, why) of each picture in docs/images that its command no longer draws."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="kelmira-pictures-") as folder:
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            drawn = {p.name: pool.submit(drawn_into, folder, p, lab) for p in pictures}
            for p in pictures:
                kept = os.path.join(IMAGES, p.name)
                if not os.path.isfile(kept):
                    problems.append((p.name, "missing"))
                    continue
                why = mismatch(drawn[p.name].result(), kept, compared_region(p))
                if why:
                    problems.append((p.name, why))
    return problems


def draw_all(pictures, lab, overwrite, jobs=4):
    def one(p):
        target = os.path.join(IMAGES, p.name)
        if os.path.exists(target) and not overwrite:
            return "%s exists: kept (--overwrite replaces it)" % target
        temp = os.path.join(IMAGES, ".%s.drawing%s" % (p.name, os.path.splitext(p.name)[1]))
        if os.path.exists(temp):
            os.remove(temp)
        try:
            draw(p, lab, temp)
            os.replace(temp, target)
        finally:
            if os.path.exists(temp):
                os.remove(temp)
        return "drew " + os.path.relpath(target, ROOT)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for line in pool.map(one, pictures):
            print(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--lab", required=True, help="the KelmiraLab to draw with")
    parser.add_argument("command", choices=("draw", "check"))
    parser.add_argument("--overwrite", action="store_true")
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    pictures = chosen(read_manifest(), args.names)
    if args.command == "draw":
        draw_all(pictures, args.lab, args.overwrite)
        return 0
    problems = check(pictures, args.lab)
    for name, why in problems:
        print("docs/images/%s is not what docs/images/pictures.txt draws: %s" % (name, why))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
