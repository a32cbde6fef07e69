// The page around the program: loads the two shader files into its file
// system, starts it, and keeps the panels in step with its state. Every
// control calls a key through kelmira_key, as the desktop Lab's controls
// call the key functions; the program itself decides what a key does. The
// key controls are made from the program's key table (kelmira_keys), so
// their labels and keys are the table's.
'use strict';

const params = new URLSearchParams(location.search);
if (params.get('overlay') === '0') {
  document.body.classList.add('no-overlay');
}

const $ = (id) => document.getElementById(id);

function showMessage(text) {
  const box = $('message');
  box.textContent = text;
  box.style.display = 'block';
}

function printLine(text) {
  const out = $('console');
  out.textContent += text + '\n';
  out.scrollTop = out.scrollHeight;
}

// Keys typed into a text field stay there; the scene's arrows do not scroll
// the page. Registered before the program's own listener, so it runs first.
window.addEventListener('keydown', (event) => {
  const tag = event.target && event.target.tagName;
  if (tag === 'TEXTAREA' || tag === 'INPUT') {
    if (tag === 'TEXTAREA' && event.key === 'Enter' && event.ctrlKey) {
      event.preventDefault();
      applyShader();
    }
    event.stopImmediatePropagation();
    return;
  }
  if (event.key.startsWith('Arrow')) event.preventDefault();
}, true);
for (const type of ['keyup', 'keypress']) {
  window.addEventListener(type, (event) => {
    const tag = event.target && event.target.tagName;
    if (tag === 'TEXTAREA' || tag === 'INPUT') event.stopImmediatePropagation();
  }, true);
}

let started = false;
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

function showShaderStatus(s) {
  const list = $('shader-errors');
  list.textContent = '';
  for (const line of s.shaderErrors) {
    const item = document.createElement('li');
    item.textContent = line;
    list.appendChild(item);
  }
  if (s.shaderHasErrors) {
    $('shader-status').textContent = s.shaderErrors.length > 0
      ? 'Kelmira.glsl has errors: the running shaders are kept.'
      : 'Kelmira.glsl had errors at start-up: see the console.';
  } else if (s.shaderLoadTime >= 0) {
    $('shader-status').textContent = 'built at ' + s.shaderLoadTime.toFixed(1) + ' s';
  }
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

function applyShader() {
  if (!started) return;
  const text = $('editor').value;
  const size = Module.lengthBytesUTF8(text) + 1;
  const buffer = Module._malloc(size);
  Module.stringToUTF8(text, buffer, size);
  Module._kelmira_apply_shader(buffer);
  Module._free(buffer);
  refresh();
}

function downloadShader() {
  const blob = new Blob([$('editor').value], {type: 'text/plain'});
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
$('apply').addEventListener('click', applyShader);
$('download').addEventListener('click', downloadShader);

// Frame time: the mean interval between the program's frames over about a second.
let frameTimes = [];
function watchFrames(now) {
  frameTimes.push(now);
  while (frameTimes.length > 2 && now - frameTimes[0] > 1000) frameTimes.shift();
  if (frameTimes.length > 1) {
    $('frame-time').textContent = ((now - frameTimes[0]) / (frameTimes.length - 1)).toFixed(1);
  }
  refresh();
  requestAnimationFrame(watchFrames);
}

// What the program tells the page (WebMain.cpp TellPage).
const events = [];
function onProgramEvent(what) {
  events.push(what);
  if (what === 'started') {
    makeKeyControls();
    started = true;
    refresh();
    if (!document.body.classList.contains('no-overlay')) requestAnimationFrame(watchFrames);
  } else if (what === 'no-webgl2') {
    showMessage('This page needs WebGL 2, and this browser did not give the page a WebGL 2 context, ' +
                'so there is nothing to draw with. Try another browser, or turn on hardware acceleration.');
  } else if (what === 'bad-address') {
    showMessage('The address has a parameter the page does not understand; see the console below.');
  } else if (what === 'closed') {
    showMessage('Kelmira has stopped (Escape). Reload the page to start it again.');
  }
  refresh();
}

async function fetchText(name) {
  const response = await fetch(name, {cache: 'no-cache'});
  if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
  return response.text();
}

async function start() {
  const probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    onProgramEvent('no-webgl2');
    return;
  }
  let glsl;
  let webGlsl;
  try {
    [glsl, webGlsl] = await Promise.all([fetchText('Kelmira.glsl'), fetchText('KelmiraWeb.glsl')]);
  } catch (error) {
    showMessage('The page could not load its shader files: ' + error.message);
    return;
  }
  $('editor').value = glsl;
  window.Module = {
    canvas: $('canvas'),
    arguments: [location.search],
    print: (text) => { console.log(text); printLine(text); },
    printErr: (text) => { console.warn(text); printLine(text); },
    preRun: [() => {
      Module.FS.writeFile('Kelmira.glsl', glsl);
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
