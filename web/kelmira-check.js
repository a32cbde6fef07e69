// The course's checks on the page: the course's check engine (check/, the
// one the Lab's --check runs, compiled for the page into
// check/kelmira-check-engine.wasm and loaded at the first check) judges;
// this script draws. Each view of the exercise is drawn by a hidden frame of
// the page (the view's keys, frames and size, the edited file in its share
// fragment), kept until the check ends; the engine's requests for a view's
// picture, part map, picks and probes are answered from that frame
// (web/PageCheck.cpp). The goal files are fetched into the engine's
// /course first, and the edited file written to its /work/Kelmira.glsl,
// where the engine reads the student's file.
'use strict';

const KelmiraCheck = (() => {
  // course/checks.json: the exercises (number, title, kind, page, views,
  // goals: their files in course/reference/), the parts' colours and the
  // shader file as the course starts them.
  let table = null;

  async function loadTable() {
    if (table === null) {
      const response = await fetch('course/checks.json', {cache: 'no-cache'});
      if (!response.ok) throw new Error('course/checks.json: ' + response.status);
      table = await response.json();
    }
    return table;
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

  // A view as the engine names it: {keys, frames, width, height}.
  const viewKey = (v) => JSON.stringify([v.keys, v.frames, v.width, v.height]);

  // One view drawn by a hidden frame of the page: {frame, picture (RGBA,
  // rows from the top), built (the programs its normal mode draws with),
  // errors (the console's shader lines when not)}. The caller removes the frame.
  function drawView(view, code) {
    return new Promise((resolve, reject) => {
      const frame = document.createElement('iframe');
      frame.hidden = true;
      frame.src = 'index.html?overlay=0&frames=' + view.frames + '&size=' + view.width + 'x' + view.height +
        '&keys=' + encodeURIComponent(view.keys).replace(/%20/g, '+') + '#glsl=' + code;
      const deadline = Date.now() + 120000;
      const done = (outcome, value) => {
        clearInterval(timer);
        if (outcome === reject) frame.remove();
        outcome(value);
      };
      const timer = setInterval(() => {
        const w = frame.contentWindow;
        try {
          if (w && w.framePicture) {
            const s = JSON.parse(w.Module.UTF8ToString(w.Module._kelmira_state()));
            const built = (s.normalMode === 1 || s.plainProgram) && (s.normalMode === 0 || s.normalsProgram);
            done(resolve, {frame, picture: w.framePicture, built, errors: s.shaderErrors});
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

  // The engine's drawing, answered from the views drawn: a view not drawn
  // yet is noted in `missing` and refused. show(canvas, view) gets each
  // difference picture the engine keeps.
  function drawing(engine, drawn, missing, show) {
    const say = (code, text) => {
      answers.text = text;
      return code;
    };
    const viewOf = (view) => {
      const d = drawn.get(viewKey(view));
      if (!d) missing.set(viewKey(view), view);
      return d;
    };
    // Memory of the engine's own, its address at out (a pointer's place).
    const give = (bytes, out) => {
      const at = engine._malloc(bytes.length);
      engine.HEAPU8.set(bytes, at);
      engine.HEAP32[out >> 2] = at;
    };
    const answers = {
      text: '',
      picture(view, out, size) {
        const d = viewOf(view);
        if (!d) return say(2, 'the view ' + view.name + ' was not drawn');
        if (!d.built) return say(1, d.errors.join('\n'));
        const {width, height, data} = d.picture;
        const rgb = new Uint8Array(width * height * 3);
        for (let i = 0; i < width * height; ++i) rgb.set(data.subarray(4 * i, 4 * i + 3), 3 * i);
        give(rgb, out);
        engine.HEAP32[size >> 2] = width;
        engine.HEAP32[(size >> 2) + 1] = height;
        return say(0, '');
      },
      partMap(view, out, size) {
        const d = viewOf(view);
        if (!d) return say(2, 'the view ' + view.name + ' was not drawn');
        if (!d.built) return say(1, d.errors.join('\n'));
        const w = d.frame.contentWindow;
        const {width, height} = d.picture;
        const map = w.Module._kelmira_part_map(width, height);
        if (!map) return say(2, 'the view ' + view.name + ' has no filled triangles to pick');
        give(w.Module.HEAPU8.subarray(map, map + width * height), out);
        engine.HEAP32[size >> 2] = width;
        engine.HEAP32[(size >> 2) + 1] = height;
        const names = JSON.parse(w.Module.UTF8ToString(w.Module._kelmira_state())).parts.map((p) => p.name);
        return say(0, names.map((n) => n + '\n').join(''));
      },
      picks(view, pixels, count, out) {
        const d = viewOf(view);
        if (!d) return say(2, 'the view ' + view.name + ' was not drawn');
        if (!d.built) return say(1, d.errors.join('\n'));
        const w = d.frame.contentWindow;
        const {width, height} = d.picture;
        if (!w.Module._kelmira_part_map(width, height)) {
          return say(2, 'the view ' + view.name + ' has no filled triangles to pick');
        }
        const parts = [];
        for (let i = 0; i < count; ++i) {
          const x = engine.HEAP32[(pixels >> 2) + 2 * i];
          const y = engine.HEAP32[(pixels >> 2) + 2 * i + 1];
          const pick = JSON.parse(w.Module.UTF8ToString(w.Module._kelmira_pick(x, y)));
          parts.push((pick.part || '') + '\n');
          engine.HEAPF64.set(pickNumbers(pick, width, height), (out >> 3) + 64 * i);
        }
        return say(0, parts.join(''));
      },
      // The pick at (x, y) and the probe of `line` there (the frame's
      // kelmira_probe, the Lab's "probe" object) as PageCheck.cpp reads them.
      probe(view, x, y, line, out) {
        const d = viewOf(view);
        if (!d) return say(2, 'the view ' + view.name + ' was not drawn');
        if (!d.built) return say(1, d.errors.join('\n'));
        const w = d.frame.contentWindow;
        const {width, height} = d.picture;
        if (!w.Module._kelmira_part_map(width, height)) {
          return say(2, 'the view ' + view.name + ' has no filled triangles to pick');
        }
        const pick = JSON.parse(w.Module.UTF8ToString(w.Module._kelmira_pick(x, y)));
        engine.HEAPF64.set(pickNumbers(pick, width, height), out >> 3);
        const probe = JSON.parse(w.Module.UTF8ToString(w.Module._kelmira_probe(x, y, line)));
        const words = [pick.part || '', probe.error || '', probe.variable || ''];
        const shown = (v) => {
          if (Array.isArray(v)) {
            words.push('L' + v.length);
            v.forEach(shown);
          } else if (v === null || v === undefined) {
            words.push('N');
          } else if (typeof v === 'boolean') {
            words.push(v ? 'T' : 'F');
          } else {
            words.push(typeof v === 'number' ? 'D' + v : 'W' + v);
          }
        };
        shown(probe.value);
        shown(probe.emitted || []);
        return say(0, words.map((word) => word + '\n').join(''));
      },
      keep(name, rgb, width, height) {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const image = new ImageData(width, height);
        for (let i = 0; i < width * height; ++i) {
          image.data.set(engine.HEAPU8.subarray(rgb + 3 * i, rgb + 3 * i + 3), 4 * i);
          image.data[4 * i + 3] = 255;
        }
        canvas.getContext('2d').putImageData(image, 0, 0);
        // "01-front-diff.png": the view is the name's middle.
        show(canvas, name.replace(/^\d+-/, '').replace(/-diff(-\d+)?\.png$/, ''));
        return say(0, 'below');
      },
    };
    return answers;
  }

  // A pick of the page (kelmira_pick's JSON) as PageCheck.cpp's 64 numbers.
  function pickNumbers(pick, width, height) {
    const n = new Float64Array(64);
    if (pick.part === null) return n;
    const v = pick.vertices;
    // The corners in the window, origin bottom-left: the triangle's facing.
    const at = v.map((c) => [(c.clip[0] / c.clip[3] + 1) * width / 2, (c.clip[1] / c.clip[3] + 1) * height / 2]);
    const area = ((at[1][0] - at[0][0]) * (at[2][1] - at[0][1]) - (at[2][0] - at[0][0]) * (at[1][1] - at[0][1])) / 2;
    const b = pick.barycentric;
    const hasB = Array.isArray(b) && b.every((x) => typeof x === 'number');
    n.set([1, pick.triangle, area, hasB ? 1 : 0], 0);
    if (hasB) n.set(b, 4);
    v.forEach((c, k) => {
      const at = 7 + 19 * k;
      n.set(c.object, at);
      n.set(c.eye, at + 3);
      n.set(c.clip, at + 7);
      // The page's pick gives the eye normal alone (hasNormal stays 0).
      if (c.eyeNormal) n.set([1].concat(c.eyeNormal), at + 15);
    });
    return n;
  }

  // Runs the check of exercise `number` on text; say(line) gets each line of
  // the verdict, show(canvas, view) each difference picture. Resolves to the
  // engine's status: 0 (done), 1 (not done yet) or 2 (could not run).
  async function check(number, text, shareCode, say, show) {
    const t = await loadTable();
    const e = t.exercises.find((x) => x.number === number);
    const why = e ? cannotRun(e) : null;
    if (why) {
      say('Exercise ' + e.number + ', ' + e.title + ' (' + e.page + ')');
      say(why + '.');
      return 2;
    }
    const engine = await loadEngine();
    await writeGoals(engine, e ? e.goals : []);
    engine.FS.writeFile('/work/Kelmira.glsl', text);
    const code = await shareCode(text);
    const drawn = new Map();
    const missing = new Map();
    for (const v of e ? e.views : []) {
      const [width, height] = v.size.split('x').map(Number);
      const view = {name: v.name, keys: v.keys, frames: v.frames, width, height};
      missing.set(viewKey(view), view);
    }
    try {
      for (;;) {
        // The views asked for are drawn one after another, then the check runs on them.
        for (const [key, view] of missing) drawn.set(key, await drawView(view, code));
        missing.clear();
        const pictures = [];
        engine.kelmiraCheckDrawing = drawing(engine, drawn, missing, (canvas, view) => pictures.push([canvas, view]));
        const outcome = runEngine(engine, number, t);
        if (missing.size > 0) continue;
        for (const line of outcome.lines.split('\n').slice(0, -1)) say(line);
        if (outcome.status === 2 && outcome.error && !outcome.lines.includes(outcome.error)) say(outcome.error);
        for (const [canvas, view] of pictures) show(canvas, view);
        return outcome.status;
      }
    } finally {
      for (const d of drawn.values()) d.frame.remove();
      delete engine.kelmiraCheckDrawing;
    }
  }

  function runEngine(engine, number, t) {
    const names = Object.keys(t.colours);
    const colours = new Float64Array(names.flatMap((n) => t.colours[n]));
    const strings = [number, t.startShader, names.map((n) => n + '\n').join('')].map((s) => {
      const size = engine.lengthBytesUTF8(s) + 1;
      const at = engine._malloc(size);
      engine.stringToUTF8(s, at, size);
      return at;
    });
    const at = engine._malloc(colours.byteLength || 8);
    engine.HEAPF64.set(colours, at >> 3);
    try {
      return JSON.parse(engine.UTF8ToString(engine._kelmira_check(...strings, at)));
    } finally {
      [...strings, at].forEach((p) => engine._free(p));
    }
  }

  // The engine (check/kelmira-check-engine.js and .wasm), loaded at the
  // first check: the page's own download is without it.
  let engineLoaded = null;
  function loadEngine() {
    if (engineLoaded === null) {
      engineLoaded = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'check/kelmira-check-engine.js';
        script.onload = resolve;
        script.onerror = () => reject(new Error('check/kelmira-check-engine.js cannot be loaded'));
        document.head.appendChild(script);
      }).then(() => KelmiraCheckEngine({locateFile: (name) => 'check/' + name}));
      engineLoaded.catch(() => { engineLoaded = null; });
    }
    return engineLoaded;
  }

  // The exercise's goal files, fetched from course/reference/ into the
  // engine's /course/reference/ (once a page: they are the course's).
  const written = new Set();
  async function writeGoals(engine, names) {
    const FS = engine.FS;
    for (const folder of ['/course', '/course/reference', '/work']) {
      if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
    }
    await Promise.all(names.filter((n) => !written.has(n)).map(async (name) => {
      const response = await fetch('course/reference/' + name);
      if (!response.ok) throw new Error('course/reference/' + name + ': ' + response.status);
      FS.writeFile('/course/reference/' + name, new Uint8Array(await response.arrayBuffer()));
      written.add(name);
    }));
  }

  return {check, loadTable, cannotRun, loadEngine};
})();
