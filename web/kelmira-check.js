// The course's picture checks on the page: each view of a shader exercise
// drawn with the edited file by the page itself (a hidden frame of the page
// with the view's keys, frames and size, the file in its share fragment),
// compared with the course's reference picture by the rules of the desktop
// check (scripts/course/compare.py, whose numbers come in course/checks.json),
// and the same verdict and difference picture shown.
'use strict';

const KelmiraCheck = (() => {
  let table = null;  // course/checks.json: {rules: {tolerance, offShare, block}, exercises: [...]}

  async function loadTable() {
    if (table === null) {
      const response = await fetch('course/checks.json', {cache: 'no-cache'});
      if (!response.ok) throw new Error('course/checks.json: ' + response.status);
      table = await response.json();
    }
    return table;
  }

  // For each pixel of a, the colour distance (largest channel difference)
  // to its best match among the 3x3 pixels of b around the same place; b's
  // edge pixels repeat beyond its border.
  function bestMatch(a, b, width, height) {
    const out = new Uint8Array(width * height);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = 4 * (y * width + x);
        let best = 255;
        for (let dy = -1; dy <= 1; ++dy) {
          const yy = Math.min(height - 1, Math.max(0, y + dy));
          for (let dx = -1; dx <= 1; ++dx) {
            const j = 4 * (yy * width + Math.min(width - 1, Math.max(0, x + dx)));
            const d = Math.max(Math.abs(a[i] - b[j]), Math.abs(a[i + 1] - b[j + 1]), Math.abs(a[i + 2] - b[j + 2]));
            if (d < best) best = d;
          }
        }
        out[y * width + x] = best;
      }
    }
    return out;
  }

  // picture, reference: {width, height, data (RGBA, rows from the top)}.
  // {off (a mask), offCount, total, blocks, reason, share, passed}.
  function compare(picture, reference, rules) {
    const total = picture.width * picture.height;
    if (picture.width !== reference.width || picture.height !== reference.height) {
      return {off: null, offCount: total, total, blocks: 0, share: 1, passed: false,
        reason: 'the picture is ' + picture.width + 'x' + picture.height + ', the reference ' +
          reference.width + 'x' + reference.height};
    }
    const {width, height} = picture;
    const ab = bestMatch(picture.data, reference.data, width, height);
    const ba = bestMatch(reference.data, picture.data, width, height);
    const off = new Uint8Array(total);
    let offCount = 0;
    for (let i = 0; i < total; ++i) {
      off[i] = Math.max(ab[i], ba[i]) > rules.tolerance ? 1 : 0;
      offCount += off[i];
    }
    // A pixel counts where its whole square is off (edges repeated).
    const r = (rules.block - 1) / 2;
    let blocks = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        let whole = off[y * width + x] === 1;
        for (let dy = -r; whole && dy <= r; ++dy) {
          const yy = Math.min(height - 1, Math.max(0, y + dy));
          for (let dx = -r; whole && dx <= r; ++dx) {
            whole = off[yy * width + Math.min(width - 1, Math.max(0, x + dx))] === 1;
          }
        }
        if (whole) ++blocks;
      }
    }
    const share = offCount / total;
    return {off, offCount, total, blocks, share, reason: null, passed: share <= rules.offShare && blocks === 0};
  }

  function describe(result, rules) {
    const square = rules.block + 'x' + rules.block;
    const patches = result.blocks === 0 ? 'none in a solid ' + square + ' patch' : 'solid ' + square +
      ' patches among them';
    return (100 * result.share).toFixed(2) + ' % of the pixels off, ' + patches + '; at most ' +
      (100 * rules.offShare).toFixed(2) + ' % may be, and none in a patch';
  }

  // Three panels side by side: the reference, the picture, and the picture
  // dimmed with its pixels without a match in magenta.
  function differencePicture(picture, reference, result) {
    const {width, height} = picture;
    const canvas = document.createElement('canvas');
    canvas.width = 3 * width + 8;
    canvas.height = Math.max(height, reference.height);
    const context = canvas.getContext('2d');
    context.fillStyle = 'rgb(64,64,64)';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.putImageData(new ImageData(reference.data, reference.width, reference.height), 0, 0);
    context.putImageData(new ImageData(picture.data, width, height), width + 4, 0);
    const marked = new Uint8ClampedArray(picture.data);
    for (let i = 0; i < width * height; ++i) {
      if (result.off && result.off[i]) {
        marked.set([255, 0, 255, 255], 4 * i);
      } else {
        for (let c = 0; c < 3; ++c) marked[4 * i + c] = Math.round(picture.data[4 * i + c] * 0.4);
      }
    }
    context.putImageData(new ImageData(marked, width, height), 2 * width + 8, 0);
    return canvas;
  }

  async function imagePixels(url) {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height);
    return {width: data.width, height: data.height, data: data.data};
  }

  // One view drawn by a hidden frame of the page: its picture and whether
  // the programs its normal mode draws with were built.
  function drawView(view, code) {
    return new Promise((resolve, reject) => {
      const frame = document.createElement('iframe');
      frame.hidden = true;
      frame.src = 'index.html?overlay=0&frames=' + view.frames + '&size=' + view.size + '&keys=' +
        encodeURIComponent(view.keys).replace(/%20/g, '+') + '#glsl=' + code;
      const deadline = Date.now() + 120000;
      const done = (outcome, value) => {
        clearInterval(timer);
        frame.remove();
        outcome(value);
      };
      const timer = setInterval(() => {
        const w = frame.contentWindow;
        try {
          if (w && w.framePicture) {
            const s = JSON.parse(w.Module.UTF8ToString(w.Module._kelmira_state()));
            const built = (s.normalMode === 1 || s.plainProgram) && (s.normalMode === 0 || s.normalsProgram);
            done(resolve, {picture: w.framePicture, built});
          } else if (w && w.Module && w.Module.kelmiraEvents &&
                     ['no-webgl2', 'bad-address', 'closed'].some((e) => w.Module.kelmiraEvents.includes(e))) {
            done(reject, new Error('the page could not draw the view'));
          } else if (Date.now() > deadline) {
            done(reject, new Error('the view was not drawn within two minutes'));
          }
        } catch (error) {
          done(reject, error);
        }
      }, 20);
      document.body.appendChild(frame);
    });
  }

  // Why the page cannot check an exercise, or null when it can.
  function cannotRun(e) {
    if (e.kind !== 'shader') {
      return 'Exercise ' + e.number + ' is checked on the desktop: bash scripts/check-exercise.sh ' + e.number +
        (e.kind === 'code' ? ' (it changes the program)' : ' (it reads the Lab)');
    }
    if (e.views.some((v) => /(^| )[nN]( |$)/.test(v.keys))) {
      return 'Exercise ' + e.number + ' needs a geometry shader, which WebGL 2 does not have: check it with ' +
        'bash scripts/check-exercise.sh ' + e.number;
    }
    return null;
  }

  // Runs the check of exercise `number` on text; say(line) gets each line of
  // the verdict as the desktop check prints it, show(canvas) each difference
  // picture. Resolves to 0 (done), 1 (not done yet), 2 (could not run) or
  // 3 (the pictures match, and the desktop check measures more than them).
  async function check(number, text, shareCode, say, show) {
    const t = await loadTable();
    const e = t.exercises.find((x) => x.number === number);
    if (!e) {
      say('There is no exercise ' + number + '.');
      return 2;
    }
    say('Exercise ' + e.number + ', ' + e.title + ' (' + e.page + ')');
    const why = cannotRun(e);
    if (why) {
      say(why + '.');
      return 2;
    }
    const code = await shareCode(text);
    let failed = 0;
    for (const view of e.views) {
      const [drawn, reference] = await Promise.all([drawView(view, code),
        imagePixels('course/reference/' + e.number + '-' + view.name + '.png')]);
      if (!drawn.built) {
        ++failed;
        say('  view ' + view.name + ': FAIL: the shaders it draws with did not build');
        continue;
      }
      const result = compare(drawn.picture, reference, t.rules);
      if (result.passed) {
        say('  view ' + view.name + ': pass (' + describe(result, t.rules) + ')');
        continue;
      }
      ++failed;
      if (result.reason) {
        say('  view ' + view.name + ': FAIL: ' + result.reason);
        continue;
      }
      say('  view ' + view.name + ': FAIL (' + describe(result, t.rules) + ')');
      show(differencePicture(drawn.picture, reference, result), view.name);
      say('    difference picture: below (the goal, yours, and yours with the pixels that are off in magenta)');
    }
    if (failed) {
      say('Exercise ' + e.number + ': not done yet: ' + failed + ' of ' + e.views.length +
          ' views differ from the goal.');
      return 1;
    }
    if (e.measures) {
      // The page has no inspector to measure with: it says what it checked.
      say('Exercise ' + e.number + ': the pictures match; ' + e.measures + ' are measured on the desktop: ' +
          'bash scripts/check-exercise.sh ' + e.number + '.');
      return 3;
    }
    say('Exercise ' + e.number + ': done: every view matches the goal.');
    return 0;
  }

  return {check, compare, imagePixels, loadTable, cannotRun};
})();
