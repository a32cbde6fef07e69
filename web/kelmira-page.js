// The page around the program: loads the two shader files into its file
// system, starts it, and keeps the panels in step with its state. Every
// control calls a key through kelmira_key, as the desktop Lab's controls
// call the key functions; the program itself decides what a key does. The
// key controls are made from the program's key table (kelmira_keys), so
// their labels and keys are the table's.
//
// The editor's text is kept in the browser's storage for the file it came
// from (the shipped file under storageKey, a share link's under linkPrefix
// and a hash of the link's file) and comes back after a reload; a share link
// carries a file in the address's fragment, deflated and base64url-encoded
// after "#glsl=".
'use strict';

const params = new URLSearchParams(location.search);
if (params.get('overlay') === '0') {
  document.body.classList.add('no-overlay');
}

const $ = (id) => document.getElementById(id);
const storageKey = 'kelmira:Kelmira.glsl';
const linkPrefix = 'kelmira:link:';
const shareKey = 'glsl=';
const largestFile = 16 << 20;  // the program's own limit on Kelmira.glsl

function showMessage(text) {
  const box = $('message');
  box.textContent = text;
  box.style.display = 'block';
}

// The console keeps its last consoleLines lines and is written once per
// batch of prints: a reload of a file with thousands of errors prints them
// all in one call.
const consoleLines = 2000;
const consoleTail = {lines: [], dropped: 0, pending: false};

function writeConsole() {
  consoleTail.pending = false;
  const extra = consoleTail.lines.length - consoleLines;
  if (extra > 0) {
    consoleTail.lines.splice(0, extra);
    consoleTail.dropped += extra;
  }
  const out = $('console');
  const head = consoleTail.dropped > 0 ? '(' + consoleTail.dropped + ' earlier lines not shown)\n' : '';
  out.textContent = head + consoleTail.lines.join('\n') + '\n';
  out.scrollTop = out.scrollHeight;
}

function printLine(text) {
  consoleTail.lines.push(text);
  if (consoleTail.lines.length > 2 * consoleLines) {
    consoleTail.dropped += consoleTail.lines.length - consoleLines;
    consoleTail.lines.splice(0, consoleTail.lines.length - consoleLines);
  }
  if (!consoleTail.pending) {
    consoleTail.pending = true;
    queueMicrotask(writeConsole);
  }
}

// ---- the editor ----

// CodeMirror once kelmira-editor.js has loaded; the text alone before.
const pageEditor = {
  cm: null,
  readyTime: -1,  // performance.now() when it was shown
  pending: '',
  diagnostics: [],
  text() { return this.cm ? this.cm.text() : this.pending; },
  setText(text) {
    if (this.cm) this.cm.setText(text); else this.pending = text;
  },
  setDiagnostics(list) {
    this.diagnostics = list;
    if (this.cm) this.cm.setDiagnostics(list);
  },
  goTo(line, column) {
    if (this.cm) this.cm.goTo(line, column);
  },
};

// The file the editor's text came from: the shipped one, or a share link's.
const file = {
  shipped: '',  // Kelmira.glsl as the page shipped it
  original: '',  // the file the text came from, which Original gives back
  key: storageKey,  // where the text's edit is kept
  shared: false,  // from a share link
  ready: false,  // the shipped file fetched and the text chosen
};

// The editor's script, fetched once the scene has its first frame (or has
// none to draw), so that the first frame does not wait for it.
function loadEditor() {
  if (document.body.classList.contains('no-overlay') || $('editor-script')) return;
  const script = document.createElement('script');
  script.id = 'editor-script';
  script.src = 'kelmira-editor.js';
  script.addEventListener('load', mountEditor);
  document.body.appendChild(script);
}

function mountEditor() {
  if (pageEditor.cm || !window.KelmiraEditor) return;
  pageEditor.cm = window.KelmiraEditor.create({
    parent: $('editor'),
    text: pageEditor.pending,
    onChange: (text) => { textChanged(text); compileSoon(); },
    onApply: () => applyShader({show: true}),
    onOpenFiles: openFiles,
    onLineNumberClick: probeLine,
  });
  pageEditor.cm.setDiagnostics(pageEditor.diagnostics);
  pageEditor.readyTime = performance.now();
}

function showFileNote() {
  const edited = pageEditor.text() !== file.original;
  let note = '';
  if (file.shared) {
    note = edited ? '(from a share link; your edited copy, kept in this browser: Original gives back the link\'s file)'
      : file.original !== file.shipped ? '(from a share link: it differs from the shipped file)' : '(from a share link)';
  } else if (edited) {
    note = '(your edited copy, kept in this browser: Original gives back the shipped file)';
  }
  $('file-note').textContent = note;
}

// A line under the editor that stays until the next click or key, whatever
// the status line shows meanwhile.
function notify(text) {
  const notice = $('notice');
  notice.textContent = text;
  const clear = () => {
    for (const type of ['pointerdown', 'keydown']) window.removeEventListener(type, clear, true);
    if (notice.textContent === text) notice.textContent = '';
  };
  for (const type of ['pointerdown', 'keydown']) window.addEventListener(type, clear, true);
}

// A page that draws a set number of frames starts with the file it is
// given (a share link's), as the Lab starts with the file in its folder, and
// neither reads nor keeps an edit in this browser: the same address gives
// the same picture every time.
const drawsFrames = params.has('frames');

let storeTimer = 0;
function textChanged() {
  showFileNote();
  if (drawsFrames) return;
  clearTimeout(storeTimer);
  storeTimer = setTimeout(storeText, 200);
}

// The editor's text kept for the file it came from (none when it is that file).
function storeText() {
  clearTimeout(storeTimer);
  const text = pageEditor.text();
  try {
    if (text === file.original) localStorage.removeItem(file.key);
    else localStorage.setItem(file.key, text);
  } catch (error) {
    notify('This browser keeps no copy of the edit: ' + error.message);
  }
}

function storedText(key) {
  try {
    return localStorage.getItem(key);
  } catch (error) {
    return null;
  }
}

// A share link's file is known by a hash of its text (two 32-bit FNV-1a
// with different seeds), so the same file from another link finds its edit.
function textHash(text) {
  let a = 0x811c9dc5;
  let b = 0x050c5d1f;
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    a = Math.imul(a ^ c, 0x01000193);
    b = Math.imul(b ^ c, 0x01000193);
  }
  return (a >>> 0).toString(16).padStart(8, '0') + (b >>> 0).toString(16).padStart(8, '0');
}

function toBase64Url(bytes) {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function shareCode(text) {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return toBase64Url(new Uint8Array(await new Response(stream).arrayBuffer()));
}

// The file a share link carries; throws with a reason for a damaged or too large one.
async function sharedFile(code) {
  if (code.length > largestFile) throw new Error('the link is longer than the page reads');
  let bytes;
  try {
    bytes = fromBase64Url(code);
  } catch (error) {
    throw new Error('the link is not base64url');
  }
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    size += value.length;
    if (size > largestFile) {
      reader.cancel();
      throw new Error('the file is larger than 16 MiB');
    }
    parts.push(value);
  }
  return new TextDecoder('utf-8', {fatal: true}).decode(await new Blob(parts).arrayBuffer());
}

async function share() {
  const link = location.href.split('#')[0] + '#' + shareKey + await shareCode(pageEditor.text());
  $('share-row').hidden = false;
  $('share-link').value = link;
  $('share-link').select();
  try {
    await navigator.clipboard.writeText(link);
    notify('Share link copied.');
  } catch (error) {
    notify('Share link below (this browser did not let the page copy it).');
  }
}

// Original: the file the text came from, the shipped one or the link's.
function backToOriginal() {
  pageEditor.setText(file.original);
  storeText();
  showFileNote();
  applyShader();
}

// The file the address names: a share link's, else the shipped one.
// {original, key, shared}
async function addressFile() {
  const shipped = {original: file.shipped, key: storageKey, shared: false};
  if (!location.hash.startsWith('#' + shareKey)) return shipped;
  try {
    const text = await sharedFile(location.hash.slice(1 + shareKey.length));
    return {original: text, key: linkPrefix + textHash(text), shared: true};
  } catch (error) {
    printLine('The share link cannot be read (' + error.message + '): the shipped Kelmira.glsl is shown.');
    return shipped;
  }
}

// A share link pasted into the address of the open page (or the address's
// fragment taken off): its file, or the edit of it kept here, replaces the
// text, which stays kept for the file it came from.
let addressChanges = Promise.resolve();
async function openAddressFile() {
  const next = await addressFile();
  if (next.key === file.key) return;
  storeText();
  Object.assign(file, next);
  const kept = storedText(file.key);
  pageEditor.setText(kept !== null ? kept : file.original);
  showFileNote();
  applyShader();
  notify((file.shared ? 'Opened the share link\'s file' : 'Back to the shipped file') +
         (kept !== null ? ', as you left it' : '') + '; the text before is kept for its own file.');
}
window.addEventListener('hashchange', () => {
  if (drawsFrames || !file.ready) return;
  addressChanges = addressChanges.then(openAddressFile).catch((error) => printLine('The address: ' + error.message));
});

// ---- the editor's tools: compile as you type, files, saved work, fullscreen ----

// A pause this long after the last change builds the text as Apply does:
// its mistakes are marked and keep the running shaders; a good build
// replaces them. The cursor stays where it is.
const compilePause = 300;
let compileTimer = 0;
function compileSoon() {
  clearTimeout(compileTimer);
  compileTimer = setTimeout(() => applyShader(), compilePause);
}

function sayWork(text) {
  $('work-status').textContent = text;
}

// A file from disk: text (UTF-8, no control characters but blanks) of at
// most largestOpened bytes. {text} or {refused: the reason}.
const largestOpened = 1 << 20;
async function readTextFile(f) {
  const tooLarge = {refused: 'it is larger than the 1 MiB the editor opens'};
  if (!(f.size <= largestOpened)) return tooLarge;
  let bytes;
  try {
    bytes = new Uint8Array(await f.arrayBuffer());
  } catch (error) {
    return {refused: 'it cannot be read (' + error.message + ')'};
  }
  if (bytes.length > largestOpened) return tooLarge;
  let text;
  try {
    text = new TextDecoder('utf-8', {fatal: true}).decode(bytes);
  } catch (error) {
    return {refused: 'it is not text (not UTF-8)'};
  }
  if (/[\0-\x08\x0e-\x1f\x7f]/.test(text)) return {refused: 'it is not text (it has control characters)'};
  return {text};
}

// Saved pieces of work, each under a key of its own.
const workPrefix = 'kelmira:work:';
function savedNames() {
  const names = [];
  try {
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith(workPrefix)) names.push(key.slice(workPrefix.length));
    }
  } catch (error) {
    return [];
  }
  return names.sort();
}

function savedWork(name) {
  try {
    return localStorage.getItem(workPrefix + name);
  } catch (error) {
    return null;
  }
}

function saveWork(name, text) {
  try {
    localStorage.setItem(workPrefix + name, text);
    return true;
  } catch (error) {
    sayWork('"' + name + '" is not saved: ' + error.message);
    return false;
  }
}

function listWork(selected) {
  const list = $('work-list');
  const keep = selected !== undefined ? selected : list.value;
  list.replaceChildren(...savedNames().map((name) => new Option(name, name, false, name === keep)));
  $('work-open').disabled = $('work-delete').disabled = list.options.length === 0;
}

// Before the editor's text is replaced by another file: unless it is the
// shipped file or already saved, it is saved as "before WHAT". The name, or ''.
function keepWorkBefore(what) {
  const text = pageEditor.text();
  const names = savedNames();
  if (text === file.original || names.some((n) => savedWork(n) === text)) return '';
  let name = 'before ' + what;
  for (let i = 2; names.includes(name); ++i) name = 'before ' + what + ' (' + i + ')';
  if (!saveWork(name, text)) return '';
  listWork();
  return name;
}

function replaceText(text, what) {
  const kept = keepWorkBefore(what);
  pageEditor.setText(text);
  showFileNote();
  sayWork('Opened ' + what + (kept ? '; the text before is saved as "' + kept + '"' : '') + '.');
}

// A file chosen or dropped on the editor: read, checked, then opened.
async function openFiles(files) {
  if (files.length !== 1) {
    sayWork('One file at a time: ' + files.length + ' were given; the editor keeps its text.');
    return;
  }
  const f = files[0];
  const read = await readTextFile(f);
  if (read.refused) sayWork(f.name + ' is not opened: ' + read.refused + '. The editor keeps its text.');
  else replaceText(read.text, f.name);
}

$('open-file').addEventListener('click', () => $('file-input').click());
$('file-input').addEventListener('change', () => {
  const files = Array.from($('file-input').files);
  $('file-input').value = '';
  if (files.length > 0) openFiles(files);
});
$('work-save').addEventListener('click', () => {
  const name = $('work-name').value.trim();
  if (name === '') {
    sayWork('Type a name to save this work under.');
    return;
  }
  const over = savedNames().includes(name);
  if (!saveWork(name, pageEditor.text())) return;
  listWork(name);
  sayWork((over ? 'Saved over "' : 'Saved as "') + name + '".');
});
$('work-open').addEventListener('click', () => {
  const name = $('work-list').value;
  const text = savedWork(name);
  if (text === null) {
    sayWork('"' + name + '" is no longer saved.');
    listWork();
    return;
  }
  $('work-name').value = name;
  replaceText(text, '"' + name + '"');
});
$('work-delete').addEventListener('click', () => {
  const name = $('work-list').value;
  try {
    localStorage.removeItem(workPrefix + name);
  } catch (error) {
    sayWork('"' + name + '" is not deleted: ' + error.message);
    return;
  }
  listWork();
  sayWork('Deleted "' + name + '".');
});
// Another tab's saves show here too.
window.addEventListener('storage', (event) => {
  if (event.key === null || event.key.startsWith(workPrefix)) listWork();
});
listWork();

$('fullscreen').addEventListener('click', () => {
  const canvas = $('canvas');
  if (!canvas.requestFullscreen) {
    sayWork('This browser has no fullscreen for the scene.');
    return;
  }
  canvas.requestFullscreen().then(() => canvas.focus(), (error) => sayWork('No fullscreen: ' + error.message));
});

// ---- the program ----

let started = false;
let closed = false;
let appliedText = null;  // the text the program last built, Kelmira.glsl in its files
let keyTable = [];  // kelmira_keys(): {name, key, mods, label, guide} in the table's order

// Which state a key's control shows as pressed, for the keys that switch one.
const pressedBy = {
  c: (s) => s.culling,
  w: (s) => s.wireframe,
  r: (s) => s.animation === 'running',
};

function state() {
  return JSON.parse(Module.UTF8ToString(Module._kelmira_state()));
}

// A row of the key table by its name ("M", "Left"), as the Lab's --keys names it.
function pressKey(name) {
  const row = keyTable.find((r) => r.name === name);
  Module._kelmira_key(row.key, row.mods);
  refresh();
}

// A button for each row with a control, in its slot or under "More keys".
function makeKeyControls() {
  keyTable = JSON.parse(Module.UTF8ToString(Module._kelmira_keys()));
  for (const row of keyTable) {
    if (row.label === null) continue;
    const button = document.createElement('button');
    button.dataset.key = row.name;
    button.textContent = row.label !== '' ? row.label : row.name;
    button.title = row.guide + ' (key ' + row.name + ')';
    if (row.name in pressedBy) button.setAttribute('aria-pressed', 'false');
    button.addEventListener('click', () => pressKey(row.name));
    const slot = document.querySelector('[data-slot="' + CSS.escape(row.name) + '"]');
    if (slot) {
      slot.appendChild(button);
    } else {
      $('more-keys').appendChild(button);
      $('more-keys').hidden = false;
    }
  }
  $('key-hint').textContent = 'The keys work on the page too: ' + keyTable.map((r) => r.name).join(' ') + '.';
}

// Keys reach the scene unless a text field has them: the program's own
// listeners are taken off the window and called from here. A focused slider
// or button does not keep the arrows; the page does not scroll by them.
function textFieldHas(target) {
  if (!target || !target.tagName) return false;
  if (target.isContentEditable || target.tagName === 'TEXTAREA' || target.tagName === 'SELECT') return true;
  return target.tagName === 'INPUT' &&
    !['range', 'button', 'checkbox', 'radio', 'submit', 'reset', 'color'].includes(target.type);
}

function routeKeys() {
  if (typeof GLFW === 'undefined') return;
  const handlers = [['keydown', GLFW.onKeydown], ['keypress', GLFW.onKeyPress], ['keyup', GLFW.onKeyup]];
  for (const [type, handler] of handlers) {
    window.removeEventListener(type, handler, true);
    window.addEventListener(type, (event) => {
      if (closed) return;
      if (type !== 'keyup' && textFieldHas(event.target)) return;
      if (type === 'keydown' && event.key.startsWith('Arrow')) event.preventDefault();
      handler(event);
    }, true);
  }
}

// A drag or a touch on the canvas turns the view: in the window's pixels,
// whatever size the canvas is shown at.
function routeDrags() {
  const canvas = $('canvas');
  let pointer = null;
  const at = (event) => {
    const box = canvas.getBoundingClientRect();
    return [(event.clientX - box.left) * 800 / box.width, (event.clientY - box.top) * 600 / box.height];
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (!started || closed || pointer !== null || event.button !== 0) return;
    pointer = event.pointerId;
    canvas.setPointerCapture(pointer);
    canvas.focus();
    Module._kelmira_orbit_begin(...at(event));
    event.preventDefault();
  });
  canvas.addEventListener('pointermove', (event) => {
    if (event.pointerId !== pointer) return;
    Module._kelmira_orbit_move(...at(event));
    refresh();
  });
  for (const type of ['pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (event) => {
      if (event.pointerId !== pointer) return;
      pointer = null;
      Module._kelmira_orbit_end();
    });
  }
}

// The canvas at the screen's pixels, 800x600 of the window's.
function matchPixelRatio() {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.round(800 * ratio);
  const height = Math.round(600 * ratio);
  const canvas = $('canvas');
  if (canvas.width !== width || canvas.height !== height) Module._kelmira_set_framebuffer(width, height);
  matchMedia('(resolution: ' + ratio + 'dppx)').addEventListener('change', () => {
    if (!closed) matchPixelRatio();
  }, {once: true});
}

function degrees(radians) {
  return (radians * 180 / Math.PI).toFixed(2);
}

// A titled 4x4 table of a column-major matrix.
function matrixTable(title, m) {
  const box = document.createElement('div');
  box.appendChild(document.createElement('div')).textContent = title;
  const table = box.appendChild(document.createElement('table'));
  table.className = 'matrix';
  for (let r = 0; r < 4; ++r) {
    const row = table.insertRow();
    for (let c = 0; c < 4; ++c) row.insertCell().textContent = m[4 * c + r].toFixed(3);
  }
  return box;
}

// Where an error line of the shader file points: "Kelmira.glsl:12:5: error: ..."
// or "Kelmira.glsl:12: ...", and "Error on line 12 of Kelmira.glsl.".
function diagnosticOf(line) {
  let m = /^Kelmira\.glsl:(\d+)(?::(\d+))?: (?:(error|warning|note): )?(.*)$/.exec(line);
  if (m) return {line: Number(m[1]), column: Number(m[2] || 1), severity: m[3] || 'error', message: m[4]};
  m = /Error on line (\d+) of Kelmira\.glsl/.exec(line);
  if (m) return {line: Number(m[1]), column: 1, severity: 'error', message: line.trim()};
  return null;
}

// The report's lines grouped by cause, as the console shows them: a line at
// the margin starts a cause (the module's "Kelmira.glsl:12:5: error: ...",
// a warning or note, a manager's message); the indented lines after it (the
// excerpt, the caret, notes, the folded count, the manager's "Error on line
// ...") and the status's last "... and N more lines" belong to it.
// [{lines, severity ("error", "warning", "note", or null for text not of the
// module's form), place (the first line's place, else the first placed line's)}]
function shaderCauses(lines) {
  const causes = [];
  for (const line of lines) {
    const last = causes[causes.length - 1];
    if (last && (/^\s/.test(line) || line.startsWith('... and '))) {
      last.lines.push(line);
      if (!last.place) last.place = diagnosticOf(line);
      continue;
    }
    const m = /^Kelmira\.glsl(?::\d+){0,2}: (error|warning|note): /.exec(line);
    causes.push({lines: [line], severity: m ? m[1] : null, place: diagnosticOf(line)});
  }
  return causes;
}

// The cause Apply shows: the first error; else, as the file has errors, the
// first cause with a place, else the first.
function firstErrorOf(causes) {
  return causes.find((c) => c.severity === 'error') ||
    causes.find((c) => c.severity === null && c.place) || causes.find((c) => c.severity === null) || null;
}

// The first error's line as the console printed it ('' when the file has
// none): the course's check says it for a view that did not build.
function firstShaderError(s) {
  if (!s.shaderHasErrors) return '';
  const first = firstErrorOf(shaderCauses(s.shaderErrors));
  return first ? first.lines[0] : '';
}

// One item per cause: its first line a link to its place, the lines that
// belong to it below as they were printed (spaces kept, so the caret stands
// under its column).
function causeItem(cause) {
  const item = document.createElement('li');
  item.className = cause.severity || 'error';
  const head = item.appendChild(document.createElement(cause.place ? 'a' : 'span'));
  head.className = 'place';
  head.textContent = cause.lines[0];
  if (cause.place) {
    head.href = '#';
    head.addEventListener('click', (event) => {
      event.preventDefault();
      pageEditor.goTo(cause.place.line, cause.place.column);
    });
  }
  if (cause.lines.length > 1) {
    item.appendChild(document.createElement('pre')).textContent = cause.lines.slice(1).join('\n');
  }
  return item;
}

let errorsShown = null;
let shownCauses = [];  // the list's causes, item by item
function showShaderStatus(s) {
  const key = JSON.stringify([s.shaderDiagnostics, s.shaderErrors]);
  if (key !== errorsShown) {
    errorsShown = key;
    shownCauses = shaderCauses(s.shaderErrors);
    $('shader-errors').replaceChildren(...shownCauses.map(causeItem));
    // The program's own diagnostics where it gives them (each at its place,
    // with the knock-on errors folded under it), else the error lines' places.
    const given = (s.shaderDiagnostics || []).map((d) => ({
      line: d.line, column: d.column, endColumn: d.endColumn,
      severity: ['error', 'warning'].includes(d.severity) ? d.severity : 'info',
      message: d.message + (d.folded > 0 ? ' (and ' + d.folded + ' errors it causes)' : ''),
    }));
    const placed = s.shaderErrors.map(diagnosticOf).filter((d) => d !== null)
      .map((d) => ({...d, severity: d.severity === 'note' ? 'info' : d.severity}));
    pageEditor.setDiagnostics(given.length > 0 ? given : placed);
  }
  if (s.shaderHasErrors) {
    $('shader-status').textContent = s.shaderErrors.length > 0
      ? 'Kelmira.glsl has errors: the running shaders are kept.'
      : 'Kelmira.glsl had errors at start-up: see the console.';
  } else if (s.shaderLoadTime >= 0) {
    $('shader-status').textContent = 'built at ' + s.shaderLoadTime.toFixed(1) + ' s' +
      (s.sceneUncovered ? '; ' + s.sceneUncovered : '');
  }
}

// After Apply: the list scrolled to the first error, and the editor at its
// place, as a click on it does.
function showFirstError() {
  if (!state().shaderHasErrors) return;
  const first = firstErrorOf(shownCauses);
  if (!first) return;
  const list = $('shader-errors');
  const item = list.children[shownCauses.indexOf(first)];
  if (first.place) pageEditor.goTo(first.place.line, first.place.column);
  list.scrollTop += item.getBoundingClientRect().top - list.getBoundingClientRect().top;
  item.scrollIntoView({block: 'nearest'});
}

function refresh() {
  if (!started) return;
  const s = state();
  $('resolution').value = s.resolution;
  $('resolution-value').textContent = s.resolution;
  for (const b of document.querySelectorAll('[data-mode]')) {
    b.setAttribute('aria-pressed', String(Number(b.dataset.mode) === s.normalMode));
  }
  for (const b of document.querySelectorAll('button[data-key]')) {
    if (b.dataset.key in pressedBy) b.setAttribute('aria-pressed', String(pressedBy[b.dataset.key](s)));
  }
  $('animation').textContent = s.animation;
  $('step').textContent = s.step.toPrecision(6);
  $('phase').textContent = s.phase.toFixed(4);
  $('azimuth').textContent = degrees(s.azimuth);
  $('elevation').textContent = degrees(s.elevation);
  $('wireframe-method').textContent = s.wireframeMethod;
  const rows = $('meshes').tBodies[0];
  rows.textContent = '';
  for (const mesh of s.meshes) {
    const row = rows.insertRow();
    row.insertCell().textContent = mesh.name;
    row.insertCell().textContent = mesh.vertices;
    row.insertCell().textContent = mesh.triangles;
  }
  $('matrices').replaceChildren(matrixTable('projection', s.projection), matrixTable('view', s.view),
    ...s.parts.map((part) => matrixTable(part.name, part.modelview)));
  showShaderStatus(s);
}

// Apply (the button, Ctrl+Enter) shows the first error; a kept edit applied
// at start-up does not, so the keys stay with the scene.
function applyShader(options = {}) {
  if (!started || closed) return;
  clearTimeout(compileTimer);  // the text is built now: not once more after the pause
  const text = pageEditor.text();
  const size = Module.lengthBytesUTF8(text) + 1;
  const buffer = Module._malloc(size);
  Module.stringToUTF8(text, buffer, size);
  Module._kelmira_apply_shader(buffer);
  Module._free(buffer);
  appliedText = text;
  refresh();
  if (options.show) showFirstError();
}

// The scene's controls, off while the scene is stopped.
function setSceneControls(enabled) {
  for (const b of document.querySelectorAll('#panels button, #panels input, #apply')) b.disabled = !enabled;
}

// Ctrl+S (Cmd+S) in the editor downloads the file; elsewhere it does
// nothing: neither the browser's saving of the page nor the scene's S.
window.addEventListener('keydown', (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return;
  if (event.code !== 'KeyS' && event.key.toLowerCase() !== 's') return;
  event.preventDefault();
  event.stopImmediatePropagation();
  if ($('editor').contains(event.target) && !event.repeat) downloadShader();
}, true);

function downloadShader() {
  const blob = new Blob([pageEditor.text()], {type: 'text/plain'});
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = 'Kelmira.glsl';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

for (const b of document.querySelectorAll('[data-mode]')) {
  b.addEventListener('click', () => {
    for (let i = 0; i < 3 && state().normalMode !== Number(b.dataset.mode); ++i) pressKey('n');
  });
}
$('resolution').addEventListener('input', () => {
  if (!started) return;
  Module._kelmira_set_resolution(Number($('resolution').value));
  refresh();
});
$('apply').addEventListener('click', () => applyShader({show: true}));
$('download').addEventListener('click', downloadShader);
$('original').addEventListener('click', backToOriginal);
$('share').addEventListener('click', () => {
  share().catch((error) => notify('No share link: ' + error.message));
});

// The course's checks (kelmira-check.js), listed once the scene has its first frame.
async function listExercises() {
  const select = $('exercise');
  if (select.options.length > 0) return;
  const table = await KelmiraCheck.loadTable();
  for (const e of table.exercises) {
    const option = select.appendChild(document.createElement('option'));
    option.value = e.number;
    option.textContent = e.number + ' ' + e.title + (KelmiraCheck.cannotRun(e) ? ' (desktop)' : '');
  }
}

let checking = false;
async function checkExercise() {
  if (checking || !started) return;
  checking = true;
  checkStatus = -1;
  $('check').disabled = true;
  $('check-result').hidden = false;
  $('check-close').hidden = false;
  $('check-lines').textContent = '';
  $('check-pictures').textContent = '';
  const say = (line) => { $('check-lines').textContent += line + '\n'; };
  const show = (canvas, view) => {
    canvas.setAttribute('aria-label', 'difference picture of view ' + view);
    canvas.dataset.view = view;
    $('check-pictures').appendChild(canvas);
  };
  try {
    checkStatus = await KelmiraCheck.check($('exercise').value, pageEditor.text(), shareCode, say, show);
  } catch (error) {
    say('The check could not run: ' + error.message);
    checkStatus = 2;
  }
  checking = false;
  $('check').disabled = false;
}
let checkStatus = -1;  // the last check's status: 0 done, 1 not done yet, 2 could not run

$('start-again').addEventListener('click', () => {
  if (started && closed) Module._kelmira_start_again();
});

$('check').addEventListener('click', () => { checkExercise(); });
$('check-close').addEventListener('click', () => {
  $('check-result').hidden = true;
  $('check-close').hidden = true;
});

// Frame time: the mean interval between the program's frames over about a second.
let frameTimes = [];
function watchFrames(now) {
  frameTimes.push(now);
  while (frameTimes.length > 2 && now - frameTimes[0] > 1000) frameTimes.shift();
  if (frameTimes.length > 1) {
    $('frame-time').textContent = ((now - frameTimes[0]) / (frameTimes.length - 1)).toFixed(1);
  }
  refresh();
  frameWatch = closed ? 0 : requestAnimationFrame(watchFrames);
}
let frameWatch = 0;

function noScene() {
  loadEditor();
  document.body.classList.add('no-scene');
  for (const b of document.querySelectorAll('#panels button, #panels input')) b.disabled = true;
}

// The last frame's pixels, rows from the top, RGBA: read at once, before
// the browser shows the frame and may clear it (the exercise checks).
// window.framePicture: the hidden frame's parent reads it there.
function keepPicture() {
  const gl = Module.ctx;
  const width = gl.drawingBufferWidth;
  const height = gl.drawingBufferHeight;
  const pixels = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
  const rows = new Uint8ClampedArray(pixels.length);
  for (let y = 0; y < height; ++y) {
    rows.set(pixels.subarray((height - 1 - y) * width * 4, (height - y) * width * 4), y * width * 4);
  }
  window.framePicture = {width, height, data: rows};
}

// ---- the probe: a shader line's value at a picked pixel ----

// The pixel a click on the scene (a press and release without a drag)
// picked, in the scene's pixels from the top-left; null before one. It says
// nothing itself: the value shown beside a line names its pixel.
let pickedPixel = null;

// The "probe" object the Lab's --inspect X,Y --probe LINE gives, for the
// scene's pixel (x, y) from the top-left: drawn off the picture, between frames.
function probe(x, y, line) {
  return JSON.parse(Module.UTF8ToString(Module._kelmira_probe(x, y, line)));
}
window.kelmiraPage = Object.assign(window.kelmiraPage || {}, {probe});

function probeNumber(v) {
  return typeof v === 'number' ? String(Number(v.toPrecision(4))) : String(v);
}
function probeValue(v) {
  if (Array.isArray(v)) return '(' + v.map(probeValue).join(', ') + ')';
  return v === null ? 'not run' : probeNumber(v);
}
// What the editor shows at the line's end: "diffuse = 0.9267  corners 0.931
// 0.9262 0.9331  at 483,392", or why the line cannot be probed.
function probeText(p) {
  if (p.error) return p.error;
  let text = p.variable + ' = ' + probeValue(p.value);
  if (p.corners) text += '  corners ' + p.corners.map(probeValue).join(' ');
  return text + '  at ' + pickedPixel.x + ',' + pickedPixel.y;
}

function routePicks() {
  const canvas = $('canvas');
  let down = null;
  canvas.addEventListener('pointerdown', (event) => {
    down = event.button === 0 ? [event.clientX, event.clientY] : null;
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!down || Math.hypot(event.clientX - down[0], event.clientY - down[1]) > 3) return;
    const box = canvas.getBoundingClientRect();
    pickedPixel = {
      x: Math.min(canvas.width - 1, Math.floor((event.clientX - box.left) * canvas.width / box.width)),
      y: Math.min(canvas.height - 1, Math.floor((event.clientY - box.top) * canvas.height / box.height)),
    };
  });
}

// A click on a line number: the line's value at the picked pixel, beside it.
function probeLine(line) {
  if (!pageEditor.cm) return;
  if (!started || closed) return pageEditor.cm.showProbe(line, 'the scene is stopped: nothing to probe');
  if (!pickedPixel) return pageEditor.cm.showProbe(line, 'click the scene first to pick a pixel');
  pageEditor.cm.showProbe(line, probeText(probe(pickedPixel.x, pickedPixel.y, line)));
}

// What the program tells the page (WebMain.cpp TellPage).
const events = [];
function onProgramEvent(what) {
  events.push(what);
  if (what === 'started') {
    makeKeyControls();
    routeKeys();
    routeDrags();
    routePicks();
    if (!params.has('size')) matchPixelRatio();
    started = true;
    // An edit kept from before, or a shared file, replaces the shipped one
    // as a save would: when it does not build, the shipped shaders stay.
    if (!drawsFrames && pageEditor.text() !== file.shipped) applyShader();
    refresh();
    if (!document.body.classList.contains('no-overlay')) frameWatch = requestAnimationFrame(watchFrames);
  } else if (what === 'first-frame') {
    loadEditor();
    if (!drawsFrames) listExercises().catch((error) => printLine('No course exercises: ' + error.message));
  } else if (what === 'frames-drawn' && params.has('size')) {
    keepPicture();
  } else if (what === 'no-webgl2') {
    noScene();
    showMessage('This page needs WebGL 2, and this browser did not give the page a WebGL 2 context, ' +
                'so there is nothing to draw with. Try another browser, or turn on hardware acceleration. ' +
                'The shader file can still be read, edited and downloaded.');
  } else if (what === 'bad-address') {
    noScene();
    showMessage('The address has a parameter the page does not understand; see the console below.');
  } else if (what === 'closed') {
    // Escape: the program's frame loop has ended, as Kelmira's does; the
    // scene is gone as its window is, until Start again.
    closed = true;
    setSceneControls(false);
    document.body.classList.add('stopped');
    $('start-again').focus();
  } else if (what === 'started-again') {
    closed = false;
    setSceneControls(true);
    document.body.classList.remove('stopped');
    $('canvas').focus();
    // Text typed while the scene was stopped is built now.
    if (pageEditor.text() !== appliedText) applyShader();
    cancelAnimationFrame(frameWatch);
    if (!document.body.classList.contains('no-overlay')) frameWatch = requestAnimationFrame(watchFrames);
  }
  refresh();
}

async function fetchText(name) {
  const response = await fetch(name, {cache: 'no-cache'});
  if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
  return response.text();
}

// The text the editor starts with: the edit kept in this browser for the
// file the address names (a share link's, else the shipped one), else that file.
async function startingText() {
  Object.assign(file, await addressFile());
  const kept = drawsFrames ? null : storedText(file.key);
  return kept !== null ? kept : file.original;
}

async function start() {
  if (location.protocol === 'file:') {
    noScene();
    showMessage('This page is opened from a file, and browsers give a page from a file no other files: ' +
                'it must be served over HTTP. Run "bash scripts/web.sh" and open http://127.0.0.1:8080/.');
    return;
  }
  let glsl;
  let webGlsl;
  try {
    [glsl, webGlsl] = await Promise.all([fetchText('Kelmira.glsl'), fetchText('KelmiraWeb.glsl')]);
  } catch (error) {
    noScene();
    showMessage('The page could not load its shader files: ' + error.message);
    return;
  }
  file.shipped = glsl;
  pageEditor.setText(await startingText());
  file.ready = true;
  const firstFile = drawsFrames ? pageEditor.text() : glsl;
  appliedText = firstFile;
  showFileNote();
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    onProgramEvent('no-webgl2');
    return;
  }
  window.Module = {
    canvas: $('canvas'),
    arguments: [location.search],
    print: (text) => { console.log(text); printLine(text); },
    printErr: (text) => { console.warn(text); printLine(text); },
    preRun: [() => {
      Module.FS.writeFile('Kelmira.glsl', firstFile);
      Module.FS.writeFile('KelmiraWeb.glsl', webGlsl);
    }],
    kelmiraEvent: onProgramEvent,
    kelmiraEvents: events,
  };
  const script = document.createElement('script');
  script.src = 'kelmira-web.js';
  document.body.appendChild(script);
}

start();
