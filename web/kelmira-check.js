// The course's picture checks on the page: each view of a shader exercise
// drawn with the edited file by the page itself (a hidden frame of the page
// with the view's keys, frames and size, the file in its share fragment),
// compared with the course's reference picture by the rules of the desktop
// check (scripts/course/compare.py, whose numbers come in course/checks.json),
// and the same verdict and difference picture shown. Exercise 01's light is
// measured as the desktop measures it (scripts/course/check_exercise.py,
// measure_light; its numbers come in checks.json too): the page's own CPU
// picks (web/PagePick.h) stand in for the Lab's inspector.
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

  // One view drawn by a hidden frame of the page: its picture, whether the
  // programs its normal mode draws with were built (and if not, the first
  // error the frame reported), and what inspect(frame window, picture)
  // returned, asked after the view's last frame.
  function drawView(view, code, inspect) {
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
            const inspected = inspect && built ? inspect(w, w.framePicture) : null;
            // Why not, in the frame's own words: its first error's line.
            const why = built ? '' : w.firstShaderError(s);
            done(resolve, {picture: w.framePicture, built, why, inspected});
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

  // ---- exercise 01: the light, from the colours at picked pixels ----

  // Python's random.Random(text), as far as shuffle needs it: its Mersenne
  // Twister seeded by init_by_array with key (checks.json's seedKey, made
  // from text at build time), and its shuffle by getrandbits.
  function pythonRandom(key) {
    const n = 624;
    const mt = new Uint32Array(n);
    mt[0] = 19650218;
    for (let i = 1; i < n; ++i) mt[i] = Math.imul(1812433253, mt[i - 1] ^ (mt[i - 1] >>> 30)) + i;
    let i = 1;
    let j = 0;
    for (let k = Math.max(n, key.length); k > 0; --k) {
      mt[i] = (mt[i] ^ Math.imul(mt[i - 1] ^ (mt[i - 1] >>> 30), 1664525)) + key[j] + j;
      ++i;
      ++j;
      if (i >= n) { mt[0] = mt[n - 1]; i = 1; }
      if (j >= key.length) j = 0;
    }
    for (let k = n - 1; k > 0; --k) {
      mt[i] = (mt[i] ^ Math.imul(mt[i - 1] ^ (mt[i - 1] >>> 30), 1566083941)) - i;
      ++i;
      if (i >= n) { mt[0] = mt[n - 1]; i = 1; }
    }
    mt[0] = 0x80000000;
    let index = n;
    function next() {
      if (index >= n) {
        for (let k = 0; k < n; ++k) {
          const y = (mt[k] & 0x80000000) | (mt[(k + 1) % n] & 0x7fffffff);
          mt[k] = mt[(k + 397) % n] ^ (y >>> 1) ^ ((y & 1) ? 0x9908b0df : 0);
        }
        index = 0;
      }
      let y = mt[index++];
      y ^= y >>> 11;
      y ^= (y << 7) & 0x9d2c5680;
      y ^= (y << 15) & 0xefc60000;
      y ^= y >>> 18;
      return y >>> 0;
    }
    function below(m) {  // _randbelow: whole bits, drawn again until below m
      const bits = 32 - Math.clz32(m);
      let r = next() >>> (32 - bits);
      while (r >= m) r = next() >>> (32 - bits);
      return r;
    }
    function shuffle(x) {
      for (let k = x.length - 1; k > 0; --k) {
        const m = below(k + 1);
        [x[k], x[m]] = [x[m], x[k]];
      }
      return x;
    }
    return {shuffle};
  }

  // The part map's pixels (x, y from the top-left) whose 5x5 square is of
  // one part of codes, on a grid of 3 from (2, 2), in rows.
  function insidePixels(codes, width, height, wanted) {
    const out = [];
    for (let y = 2; y < height - 2; y += 3) {
      for (let x = 2; x < width - 2; x += 3) {
        const code = codes[y * width + x];
        if (!wanted.has(code)) continue;
        let same = true;
        for (let dy = -2; same && dy <= 2; ++dy) {
          for (let dx = -2; same && dx <= 2; ++dx) same = codes[(y + dy) * width + x + dx] === code;
        }
        if (same) out.push([x, y]);
      }
    }
    return out;
  }

  // count picks of pixels well inside the coloured parts, spread over the
  // view, with the picture's colour at each: check_exercise.py's picks().
  function picks(w, picture, colours, count, seedKey) {
    const Module = w.Module;
    const {width, height} = picture;
    const map = Module._kelmira_part_map(width, height);
    if (!map) return [];
    const codes = Module.HEAPU8.slice(map, map + width * height);
    const names = JSON.parse(Module.UTF8ToString(Module._kelmira_state())).parts.map((p) => p.name);
    const wanted = new Set(Object.keys(colours).filter((p) => names.includes(p)).map((p) => names.indexOf(p) + 1));
    const candidates = pythonRandom(seedKey).shuffle(insidePixels(codes, width, height, wanted));
    const chosen = [];
    for (const [x, y] of candidates) {
      if (chosen.length === count) break;
      if (chosen.every(([a, b]) => Math.abs(x - a) + Math.abs(y - b) > 12)) chosen.push([x, y]);
    }
    const out = [];
    for (const [x, y] of chosen) {
      const pick = JSON.parse(Module.UTF8ToString(Module._kelmira_pick(x, y)));
      if (pick.part !== null && pick.vertices.every((c) => c.eyeNormal || pick.part === 'floor')) {
        const i = 4 * (y * width + x);
        out.push({pick, rgb: [picture.data[i], picture.data[i + 1], picture.data[i + 2]], pixel: [x, y]});
      }
    }
    return out;
  }

  const dot = (a, b) => a.reduce((s, x, k) => s + x * b[k], 0);
  const unit = (v) => { const l = Math.sqrt(dot(v, v)); return v.map((x) => x / l); };

  // The floor's normal (0, 1, 0) in eye space, from its corners: the
  // floor's triangles run counter-clockwise seen from +y.
  function floorEyeNormal(pick) {
    const e = pick.vertices.map((c) => c.eye.slice(0, 3));
    const a = [0, 1, 2].map((k) => e[1][k] - e[0][k]);
    const b = [0, 1, 2].map((k) => e[2][k] - e[0][k]);
    const n = [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
    const o = pick.vertices.map((c) => c.object);
    const up = (o[1][2] - o[0][2]) * (o[2][0] - o[0][0]) - (o[1][0] - o[0][0]) * (o[2][2] - o[0][2]);
    return up >= 0 ? unit(n) : unit(n).map((x) => -x);
  }

  // [k, corner normals, perspective-correct weights, level] for each
  // channel of a pick whose part's colour k is large enough to tell the
  // shading and whose level is not at the top.
  function shadingSamples(pick, rgb, colour) {
    const corners = pick.vertices;
    const normals = pick.part === 'floor' ? Array(3).fill(floorEyeNormal(pick)) : corners.map((c) => c.eyeNormal);
    const b = pick.barycentric;
    if (!(Array.isArray(b) && b.length === 3 && b.every((v) => typeof v === 'number')) || Math.min(...b) < 0.05) {
      return [];
    }
    const raw = [0, 1, 2].map((i) => b[i] / Math.max(1e-9, Math.abs(corners[i].clip[3])));
    const total = raw[0] + raw[1] + raw[2];
    const weights = raw.map((r) => r / total);
    return [0, 1, 2].filter((ch) => colour[ch] >= 0.5 && rgb[ch] < 250)
      .map((ch) => [colour[ch], normals, weights, rgb[ch]]);
  }

  function predicted(sample, light, ambient) {
    const [k, normals, weights] = sample;
    let diffuse = 0;
    for (let i = 0; i < 3; ++i) diffuse += weights[i] * Math.max(dot(normals[i], light), 0.0);
    return 255 * k * (ambient + (1 - ambient) * diffuse);
  }

  // x with a x = b (Gaussian elimination with pivoting); null when singular.
  function solve(a, b) {
    const n = b.length;
    let m = a.map((row, i) => row.concat([b[i]]));
    for (let col = 0; col < n; ++col) {
      let pivot = col;
      for (let r = col + 1; r < n; ++r) if (Math.abs(m[r][col]) > Math.abs(m[pivot][col])) pivot = r;
      if (Math.abs(m[pivot][col]) < 1e-12) return null;
      [m[col], m[pivot]] = [m[pivot], m[col]];
      for (let r = 0; r < n; ++r) {
        if (r !== col) {
          const f = m[r][col] / m[col][col];
          m[r] = m[r].map((x, k) => x - f * m[col][k]);
        }
      }
    }
    return m.map((row, i) => row[n] / row[i]);
  }

  // The light (not made unit) and ambient level that best explain the
  // samples' levels (Gauss-Newton from the light and ambient asked for), and the worst
  // sample's distance from them in levels.
  function fitLight(samples, t) {
    let p = unit(t.light).concat([t.ambient]);
    for (let iteration = 0; iteration < 20; ++iteration) {
      const rows = [];
      const residuals = [];
      for (const s of samples) {
        const at = predicted(s, p.slice(0, 3), p[3]);
        const grad = [];
        for (let k = 0; k < 4; ++k) {
          const q = p.slice();
          q[k] += 1e-6;
          grad.push((predicted(s, q.slice(0, 3), q[3]) - at) / 1e-6);
        }
        rows.push(grad);
        residuals.push(s[3] - at);
      }
      const a = [0, 1, 2, 3].map((i) => [0, 1, 2, 3].map((j) => rows.reduce((sum, row) => sum + row[i] * row[j], 0)));
      const g = [0, 1, 2, 3].map((i) => rows.reduce((sum, row, r) => sum + row[i] * residuals[r], 0));
      const step = solve(a, g);
      if (step === null) break;
      p = p.map((x, k) => x + step[k]);
      if (Math.max(...step.map(Math.abs)) < 1e-7) break;
    }
    const worst = Math.max(...samples.map((s) => Math.abs(s[3] - predicted(s, p.slice(0, 3), p[3]))));
    return {light: p.slice(0, 3), ambient: p[3], worst};
  }

  // The lines of the light's measures, as the desktop check prints them, and
  // how many are off; why not when it cannot measure.
  function measureLight(samples, t, say) {
    if (samples.length < 12) return 'too few pixels of the views could be inspected to measure the light';
    if (t.ambient === null) {
      return "the course's shader file has no line 'const float ambient = ...;' to measure against";
    }
    const {light, ambient, worst} = fitLight(samples, t);
    const goal = unit(t.light);
    const angle = Math.acos(Math.max(-1.0, Math.min(1.0, dot(unit(light), goal)))) * 180 / Math.PI;
    const length = Math.sqrt(dot(light, light));
    let wrong = 0;
    const measure = (name, ok, text) => {
      say('  ' + name + ': ' + (ok ? 'pass' : 'FAIL') + ' (' + text + ')');
      if (!ok) ++wrong;
    };
    measure("the light's direction", angle <= t.angle,
      angle.toFixed(1) + ' degrees from the one asked for; at most ' + t.angle + ' may be');
    measure('its length', Math.abs(length - 1) <= t.length, length.toFixed(3) + '; unit length is 1');
    measure('the ambient light', Math.abs(ambient - t.ambient) <= t.ambientTolerance,
      ambient.toFixed(3) + '; it stays ' + t.ambient);
    const away = samples.filter((s) => s[1].every((n) => dot(n, goal) < -0.05));
    const darker = away.filter((s) => s[3] < s[0] * t.ambient * 255 - t.shadeLevels);
    if (away.length) {
      measure('faces turned away from the light', darker.length === 0,
        darker.length + ' of ' + away.length + ' picked pixels on them are darker than the ambient level');
    }
    if (darker.length === 0) {
      measure('the shading', worst <= t.shadeLevels, 'every picked pixel within ' + worst.toFixed(1) +
        ' levels of one light and ambient; at most ' + t.shadeLevels + ' may be');
    }
    return wrong;
  }

  // What the page measures itself, by exercise: inspect(frame window,
  // picture, view) after each view, then measure(inspected, say) -> the
  // number of measures off, or why it could not measure.
  function measurers(t) {
    return {
      '01': {
        inspect: (w, picture, view) => picks(w, picture, t.light.colours, t.light.picks, view.seedKey),
        measure: (inspected, say) => {
          const samples = [];
          for (const {pick, rgb} of inspected.flat()) {
            samples.push(...shadingSamples(pick, rgb, t.light.colours[pick.part]));
          }
          return measureLight(samples, t.light, say);
        },
      },
    };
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
    const measurer = measurers(t)[e.number] || null;
    let failed = 0;
    let built = 0;
    const inspected = [];
    for (const view of e.views) {
      const inspect = measurer ? (w, picture) => measurer.inspect(w, picture, view) : null;
      const [drawn, reference] = await Promise.all([drawView(view, code, inspect),
        imagePixels('course/reference/' + e.number + '-' + view.name + '.png')]);
      if (!drawn.built) {
        ++failed;
        say('  view ' + view.name + ': FAIL: the shaders it draws with did not build');
        if (drawn.why) say('    first error: ' + drawn.why);
        continue;
      }
      ++built;
      inspected.push(drawn.inspected);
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
    // As on the desktop: measured unless a view's shaders did not build.
    let wrong = 0;
    if (measurer && built === e.views.length) {
      wrong = measurer.measure(inspected, say);
      if (typeof wrong === 'string') {
        say('Exercise ' + e.number + ' could not be checked: ' + wrong);
        return 2;
      }
    }
    if (failed || wrong) {
      const what = [];
      if (failed) what.push(failed + ' of ' + e.views.length + ' views differ from the goal');
      if (wrong) what.push(wrong + ' of the measures ' + (wrong === 1 ? 'is off' : 'are off'));
      say('Exercise ' + e.number + ': not done yet: ' + what.join('; ') + '.');
      return 1;
    }
    if (e.measures && !measurer) {
      // Measures the page has no way to take: it says what it checked.
      say('Exercise ' + e.number + ': the pictures match; ' + e.measures + ' are measured on the desktop: ' +
          'bash scripts/check-exercise.sh ' + e.number + '.');
      return 3;
    }
    say('Exercise ' + e.number + ': done: every view matches the goal.');
    return 0;
  }

  return {check, compare, imagePixels, loadTable, cannotRun, pythonRandom, fitLight};
})();
