// Ravelline Studio's page: it asks, the server renders. Every frame shown is
// a PNG the server rendered through the module; the page never draws one.
'use strict';

const studio = {
  scene: null,       // what /api/scene says
  frame: 1,          // the current frame, from 1
  shownFrame: 0,     // the frame on screen
  shownRevision: 0,
  inFlight: false,   // one frame request at a time: a slow render drops frames
  playing: false,
  playStart: 0,      // performance.now() and the frame when playback started
  playFrom: 1,
  shownTimes: [],    // when frames reached the screen, for the fps reached
  objectUrl: null,
  dirtyView: false,  // the resolution or what is shown changed: the frame on screen is not it
  saidMessages: '',  // the set-up's lines already said
  diskMessage: '',   // why the scene file last failed to read again
  ahead: new Map(),  // playback: the next frame's request, started while this one is on its way
};

const $ = (id) => document.getElementById(id);

function fps() { return studio.scene ? studio.scene.frame_rate : 30; }
function frameCount() { return studio.scene ? studio.scene.frames : 1; }
function frameTime(frame) { return (frame - 1) / fps(); }

function say(text, kind) {
  const item = document.createElement('li');
  item.textContent = text;
  item.className = kind;
  $('messages').prepend(item);
  while ($('messages').children.length > 50) $('messages').lastChild.remove();
}

function showSceneMessages() {
  const said = studio.scene.messages.join('\n');
  if (said === studio.saidMessages) return;
  studio.saidMessages = said;
  for (const line of studio.scene.messages) say(line, line.includes('warning') ? 'warning' : 'note');
}

async function api(path, options) {
  const response = await fetch(path, Object.assign({credentials: 'same-origin'}, options || {}));
  return response;
}

// ---- The viewer

function frameUrl(frame) {
  const params = new URLSearchParams({frame: String(frame), downsample: $('downsample').value,
                                      revision: String(studio.scene.revision)});
  if ($('shown').value) params.set('layer', $('shown').value);
  if (studio.playing) params.set('ahead', '1'); // the server renders the next frames meanwhile
  return '/api/frame?' + params.toString();
}

async function requestFrame() {
  if (studio.inFlight || !studio.scene) return;
  const frame = studio.frame;
  const revision = studio.scene.revision;
  if (frame === studio.shownFrame && revision === studio.shownRevision && !studio.dirtyView) return;
  studio.inFlight = true;
  studio.dirtyView = false;
  try {
    const pending = fetchFrame(frame);
    fetchAhead(frame);
    const response = await pending;
    if (response.ok) {
      const blob = await response.blob();
      const url = URL.createObjectURL(blob);
      const img = $('frame');
      await new Promise((resolve) => { img.onload = resolve; img.onerror = resolve; img.src = url; });
      if (studio.objectUrl) URL.revokeObjectURL(studio.objectUrl);
      studio.objectUrl = url;
      studio.shownFrame = frame;
      studio.shownRevision = Number(response.headers.get('X-Revision')) || revision;
      img.dataset.frame = String(frame);
      img.dataset.revision = String(studio.shownRevision);
      img.dataset.shownAt = String(performance.now());
      noteShown();
    } else {
      // The last good frame stays; the reason shows as the tool's line.
      const body = await response.json().catch(() => ({message: 'the frame could not be rendered'}));
      say(body.message, 'error');
      studio.shownFrame = frame;
      studio.shownRevision = revision;
    }
  } finally {
    studio.inFlight = false;
  }
  if (studio.frame !== studio.shownFrame || studio.scene.revision !== studio.shownRevision || studio.dirtyView)
    requestFrame();
}

// The frame's request: the one playback started ahead for it, or a new one.
function fetchFrame(frame) {
  const url = frameUrl(frame);
  const pending = studio.ahead.get(url);
  studio.ahead.delete(url);
  return pending || api(url);
}

// While playing, the next frame is asked for before this one arrives, so
// the two requests overlap.
function fetchAhead(frame) {
  if (!studio.playing) return;
  const url = frameUrl(frame % frameCount() + 1);
  if (studio.ahead.has(url)) return;
  studio.ahead.set(url, api(url));
  while (studio.ahead.size > 4) studio.ahead.delete(studio.ahead.keys().next().value);
}

function noteShown() {
  const now = performance.now();
  studio.shownTimes.push(now);
  while (studio.shownTimes.length && now - studio.shownTimes[0] > 1000) studio.shownTimes.shift();
  if (studio.playing) $('fps').textContent = studio.shownTimes.length + ' fps of ' + fps();
}

function setFrame(frame) {
  const count = frameCount();
  studio.frame = Math.min(Math.max(1, Math.round(frame)), count);
  const seconds = frameTime(studio.frame);
  $('time').textContent = 'frame ' + studio.frame + ' of ' + count + ' · ' + seconds.toFixed(3) + ' s';
  $('playhead').style.left = (count > 1 ? (studio.frame - 1) / (count - 1) * 100 : 0) + '%';
  showControlValues();
  requestFrame();
}

// ---- Playback: real time; the frame due is asked for whenever the last one arrived

function play(on) {
  studio.playing = on;
  $('play').textContent = on ? 'pause' : 'play';
  studio.shownTimes = [];
  if (!on) { $('fps').textContent = ''; return; }
  if (studio.frame >= frameCount()) studio.frame = 1;
  studio.playStart = performance.now();
  studio.playFrom = studio.frame;
  requestAnimationFrame(tick);
}

function tick(now) {
  if (!studio.playing) return;
  let due = studio.playFrom + Math.floor((now - studio.playStart) / 1000 * fps());
  if (due > frameCount()) {
    if (!$('loop').checked) { setFrame(frameCount()); play(false); return; }
    studio.playStart = now;
    studio.playFrom = 1;
    due = 1;
  }
  if (due !== studio.frame) setFrame(due);
  requestAnimationFrame(tick);
}

// ---- The timeline

function drawTimeline() {
  const ticks = $('ticks');
  ticks.textContent = '';
  const count = frameCount();
  const step = Math.max(1, Math.ceil(count / 12));
  for (let frame = 1; frame <= count; frame += step) {
    const mark = document.createElement('span');
    mark.style.left = (count > 1 ? (frame - 1) / (count - 1) * 100 : 0) + '%';
    mark.textContent = frame + ' · ' + frameTime(frame).toFixed(1) + 's';
    ticks.appendChild(mark);
  }
  const keys = $('keys');
  keys.textContent = '';
  for (const [, value] of keyedValues()) {
    for (const key of value.keyframes) {
      const frame = 1 + key[0] * fps();
      if (frame < 1 || frame > count) continue;
      const mark = document.createElement('div');
      mark.className = 'key';
      mark.style.left = (count > 1 ? (frame - 1) / (count - 1) * 100 : 0) + '%';
      keys.appendChild(mark);
    }
  }
}

function frameAtPointer(event) {
  const box = $('timeline').getBoundingClientRect();
  const fraction = Math.min(Math.max(0, (event.clientX - box.left) / box.width), 1);
  return 1 + fraction * (frameCount() - 1);
}

function wireTimeline() {
  const timeline = $('timeline');
  timeline.addEventListener('pointerdown', (event) => {
    timeline.setPointerCapture(event.pointerId);
    timeline.focus();
    setFrame(frameAtPointer(event));
  });
  timeline.addEventListener('pointermove', (event) => {
    if (timeline.hasPointerCapture(event.pointerId)) setFrame(frameAtPointer(event));
  });
  document.addEventListener('keydown', (event) => {
    const typing = ['INPUT', 'TEXTAREA', 'SELECT'].includes(document.activeElement.tagName);
    if (typing) return;
    if (event.key === 'ArrowRight') setFrame(studio.frame + 1);
    else if (event.key === 'ArrowLeft') setFrame(studio.frame - 1);
    else if (event.key === 'Home') setFrame(1);
    else if (event.key === 'End') setFrame(frameCount());
    else if (event.key === ' ') play(!studio.playing);
    else return;
    event.preventDefault();
  });
}

// ---- Values: the effect's from the module's declarations, the layer's own

function isKeyed(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) && Array.isArray(value.keyframes);
}

// The values of the instance whose controls use `prefix` ("" for a one-layer
// scene's, "NAME." for a layer's first instance).
function effectValues(prefix) {
  const instance = (studio.scene.instances || []).find((i) => i.prefix === (prefix || ''));
  return (instance && instance.values) || {};
}

function layerValues() {
  const doc = studio.scene.document;
  return (doc && doc.layer) || {};
}

function keyedValues() {
  const keyed = [];
  for (const instance of studio.scene.instances || []) {
    for (const [id, value] of Object.entries(instance.values)) if (isKeyed(value)) keyed.push([instance.prefix + id, value]);
  }
  for (const [key, value] of Object.entries(layerValues())) if (isKeyed(value)) keyed.push(['layer.' + key, value]);
  return keyed;
}

// A keyframed value at the current time: the key's there, else the one before.
function valueNow(value) {
  if (!isKeyed(value)) return value;
  const now = frameTime(studio.frame);
  let chosen = value.keyframes[0] ? value.keyframes[0][1] : '';
  for (const key of value.keyframes) if (key[0] <= now + 0.5 / fps()) chosen = key[1];
  return chosen;
}

function shownValue(value) {
  if (value === undefined || value === null) return '';
  return typeof value === 'string' ? value : JSON.stringify(value);
}

const controls = []; // {target, input, read, write}

async function change(target, text) {
  const body = JSON.stringify({target: target, value: text, time: frameTime(studio.frame)});
  const response = await api('/api/change', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: body});
  const answer = await response.json().catch(() => ({message: 'the change was not answered'}));
  if (!response.ok) {
    say(answer.message, 'error');
    showControlValues(); // the refused value goes; the last good frame stays
    return;
  }
  takeScene(answer);
}

async function press(target) {
  const response = await api('/api/press', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                            body: JSON.stringify({target: target})});
  const answer = await response.json().catch(() => ({message: 'the press was not answered'}));
  if (!response.ok) { say(answer.message, 'error'); return; }
  takeScene(answer);
}

function addControl(parent, target, name, type, describe, options) {
  const row = document.createElement('label');
  row.className = 'control';
  row.dataset.target = target;
  const title = document.createElement('span');
  title.innerHTML = '<span class="name"></span><span class="id"></span>';
  title.querySelector('.name').textContent = name;
  title.querySelector('.id').textContent = target + (describe ? ' · ' + describe : '');
  row.appendChild(title);
  let input;
  if (type === 'popup') {
    input = document.createElement('select');
    options.choices.forEach((choice, i) => {
      const option = document.createElement('option');
      option.value = String(i + 1);
      option.textContent = choice + (options.names && options.names[i] ? ' (' + options.names[i] + ')' : '');
      input.appendChild(option);
    });
  } else if (type === 'checkbox') {
    input = document.createElement('input');
    input.type = 'checkbox';
  } else if (type === 'color') {
    input = document.createElement('input');
    input.type = 'color';
  } else if (type === 'button') {
    input = document.createElement('button');
    input.type = 'button';
    input.textContent = options.label || name;
  } else if (type === 'multiline') {
    input = document.createElement('textarea');
    input.rows = 3;
  } else {
    input = document.createElement('input');
    input.type = type === 'number' ? 'number' : 'text';
    if (type === 'number') {
      input.step = 'any';
      if (options && options.min !== undefined) input.min = options.min;
      if (options && options.max !== undefined) input.max = options.max;
    }
  }
  input.name = target;
  row.appendChild(input);
  parent.appendChild(row);
  const control = {target, input, type, row, names: options && options.names};
  if (type === 'button') {
    input.addEventListener('click', () => press(target));
  } else {
    input.addEventListener('change', () => change(target, readControl(control)));
  }
  controls.push(control);
  return control;
}

function readControl(control) {
  const input = control.input;
  if (control.type === 'checkbox') return input.checked ? 'true' : 'false';
  if (control.type === 'color') return input.value;
  if (control.type === 'popup') return input.value;
  if (control.type === 'number') return input.value;
  return input.value;
}

function valueOf(target, prefix, layerName) {
  if (layerName !== undefined) {
    const layer = (studio.scene.document.layers || []).find((l) => l.name === layerName) || {};
    return layer[target.slice(layerName.length + 1)];
  }
  if (prefix === undefined && target.startsWith('layer.')) return layerValues()[target.slice(6)];
  return effectValues(prefix)[target.slice((prefix || '').length)];
}

// The module's UI rules, as its last UI update left them.
function showUiState() {
  const states = new Map((studio.scene.instances || []).map((i) => [i.prefix, new Map(i.ui.map((p) => [p.index, p]))]));
  for (const control of controls) {
    if (control.index === undefined) continue;
    const ui = (states.get(control.prefix) || new Map()).get(control.index) || {};
    control.row.hidden = !!ui.hidden;
    control.row.classList.toggle('disabled', !!ui.disabled);
    control.input.disabled = !!ui.disabled;
  }
  for (const set of document.querySelectorAll('#effect-controls fieldset')) {
    const ui = (states.get(set.dataset.prefix) || new Map()).get(Number(set.dataset.index)) || {};
    set.hidden = !!ui.hidden;
  }
}

// A popup's value as its choice's number: scene files give the number or
// the tool's name of the choice.
function popupNumber(control, value) {
  if (value === undefined || value === null) return String(control.dephault);
  if (typeof value === 'string' && control.names) {
    const at = control.names.indexOf(value);
    if (at >= 0) return String(at + 1);
  }
  return String(value);
}

function showControlValues() {
  for (const control of controls) {
    if (control.type === 'button') continue;
    const raw = valueOf(control.target, control.prefix, control.layerName);
    const value = valueNow(raw);
    control.row.classList.toggle('keyed', isKeyed(raw));
    const input = control.input;
    if (document.activeElement === input && control.type !== 'checkbox') continue;
    if (control.type === 'checkbox') input.checked = value === true;
    else if (control.type === 'color') input.value = typeof value === 'string' ? value.slice(0, 7) : '#ffffff';
    else if (control.type === 'popup') input.value = popupNumber(control, value);
    else if (value === undefined) input.value = control.dephault === undefined ? '' : String(control.dephault);
    else input.value = shownValue(value);
  }
}

function colourText(c) {
  const hex = (v) => ('0' + Number(v).toString(16)).slice(-2);
  return '#' + hex(c.red) + hex(c.green) + hex(c.blue);
}

function buildEffectControls(description) {
  const pane = $('effect-controls');
  pane.textContent = '';
  for (const instance of studio.scene.instances || []) {
    let root = pane;
    if (instance.prefix) {
      const heading = document.createElement('h3');
      heading.textContent = 'layer ' + instance.layer +
          (instance.more ? ' (its first instance; ' + instance.more + ' more are edited in the file)' : '');
      pane.appendChild(heading);
      root = document.createElement('div');
      pane.appendChild(root);
    }
    buildInstanceControls(description, root, instance.prefix);
  }
}

function buildInstanceControls(description, root, prefix) {
  let parent = root;
  const groups = [];
  for (const p of description.parameters) {
    const id = prefix + (p.identifier || ('#' + p.index));
    if (p.type === 'group_start' || p.type === 'group start') {
      const set = document.createElement('fieldset');
      set.dataset.index = String(p.index);
      set.dataset.prefix = prefix;
      const legend = document.createElement('legend');
      legend.textContent = p.name + ' · ' + id;
      set.appendChild(legend);
      parent.appendChild(set);
      groups.push(parent);
      parent = set;
      continue;
    }
    if (p.type === 'group_end' || p.type === 'group end') { parent = groups.pop() || root; continue; }
    let control;
    if (p.type === 'popup') {
      control = addControl(parent, id, p.name, 'popup', 'popup', {choices: p.choices, names: p.choice_names});
    } else if (p.type === 'checkbox') {
      control = addControl(parent, id, p.name, 'checkbox', 'checkbox', {});
    } else if (p.type === 'color') {
      control = addControl(parent, id, p.name, 'color', 'colour', {});
      if (p.default) p.default = colourText(p.default);
    } else if (p.type === 'button') {
      control = addControl(parent, id, p.name, 'button', 'button', {label: p.label});
    } else {
      const range = p.valid_min !== undefined ? p.valid_min + ' to ' + p.valid_max : p.type;
      control = addControl(parent, id, p.name, 'number', range, {min: p.valid_min, max: p.valid_max});
    }
    control.dephault = p.default;
    control.index = p.index;
    control.prefix = prefix;
  }
}

const kLayerControls = [
  ['text', 'Text', 'multiline'], ['font', 'Font', 'text'], ['font_size', 'Size', 'number'],
  ['fill_color', 'Fill colour', 'color'], ['stroke_color', 'Stroke colour', 'color'],
  ['justification', 'Justification', 'text'], ['direction', 'Direction', 'text'], ['box', 'Box', 'text'],
  ['position', 'Position', 'text'], ['scale', 'Scale', 'text'], ['rotation', 'Rotation', 'number'],
  ['opacity', 'Opacity', 'number'],
];

function buildLayerControls() {
  const root = $('layer-controls');
  root.textContent = '';
  if (studio.scene.document.layer) {
    for (const [key, name, type] of kLayerControls) addControl(root, 'layer.' + key, name, type, key, {});
  } else {
    // A scene of layers: each text layer's values, as NAME.KEY.
    for (const layer of studio.scene.document.layers || []) {
      if (!layer.name || (layer.type && layer.type !== 'text')) continue;
      const heading = document.createElement('h3');
      heading.textContent = 'layer ' + layer.name;
      root.appendChild(heading);
      for (const [key, name, type] of kLayerControls) {
        const control = addControl(root, layer.name + '.' + key, name, type, key, {});
        control.layerName = layer.name;
      }
    }
  }
  // The installed families, offered as the font is typed.
  const families = document.createElement('datalist');
  families.id = 'font-families';
  for (const family of studio.scene.fonts || []) {
    const option = document.createElement('option');
    option.value = family;
    families.appendChild(option);
  }
  root.appendChild(families);
  for (const font of document.querySelectorAll('#layer-controls .control[data-target$=".font"] input')) {
    font.setAttribute('list', 'font-families');
  }
}

function takeScene(scene) {
  const first = studio.scene === null;
  studio.scene = scene;
  $('scene-name').textContent = scene.source + (scene.has_file ? '' : ' (read-only)');
  $('unsaved').textContent = scene.changes.length
      ? 'unsaved: ' + scene.changes.map((c) => c[0]).join(', ') : '';
  if (first) {
    buildLayerControls();
    buildEffectControls(scene.description);
    for (const name of scene.layers) {
      if (!name) continue;
      const option = document.createElement('option');
      option.value = name;
      option.textContent = 'layer ' + name;
      $('shown').appendChild(option);
    }
  }
  showSceneMessages();
  showUiState();
  drawTimeline();
  setFrame(Math.min(studio.frame, frameCount()));
}

async function save() {
  let name = '';
  if (!studio.scene.has_file) {
    name = window.prompt('The built-in demo is read-only. Save it as (a file name ending in .json):', 'title.json');
    if (!name) return;
  }
  const response = await api('/api/save', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                            body: JSON.stringify({name: name})});
  const answer = await response.json().catch(() => ({message: 'the save was not answered'}));
  say(answer.message, response.ok ? 'note' : 'error');
  if (response.ok) await reloadScene();
}

async function reloadScene() {
  const response = await api('/api/scene');
  if (response.ok) takeScene(await response.json());
}

// An edit of the scene file made elsewhere shows within a second.
async function watch() {
  try {
    const response = await api('/api/revision');
    if (response.ok) {
      const now = await response.json();
      if (now.disk_message && now.disk_message !== studio.diskMessage) say(now.disk_message, 'error');
      studio.diskMessage = now.disk_message;
      if (studio.scene && now.revision !== studio.scene.revision) {
        await reloadScene();
        say('the scene file changed on disk: reloaded' +
            (studio.scene.changes.length ? '; the page\'s unsaved changes are kept: ' +
             studio.scene.changes.map((c) => c[0]).join(', ') : ''), 'note');
      }
    }
  } finally {
    setTimeout(watch, 400);
  }
}

// ---- --data: a row picker; a row's cells apply as the batch applies them

async function loadRows() {
  const response = await api('/api/rows');
  if (!response.ok) return;
  const table = await response.json();
  if (!table) return;
  $('row-picker').hidden = false;
  const select = $('row');
  select.length = 1;
  for (const row of table.rows) {
    const option = document.createElement('option');
    option.value = String(row.number);
    option.textContent = (row.problem ? '⚠ ' : '') + row.number + ': ' + row.cells.filter((c) => c).join(' · ').slice(0, 60);
    option.title = row.problem || row.place;
    select.appendChild(option);
    if (row.problem) say(row.problem, 'warning');
  }
  select.value = String(studio.scene.row || 0);
}

async function pickRow() {
  const body = JSON.stringify({row: Number($('row').value)});
  const response = await api('/api/row', {method: 'POST', headers: {'Content-Type': 'application/json'}, body: body});
  const answer = await response.json().catch(() => ({message: 'the row was not answered'}));
  if (!response.ok) {
    say(answer.message, 'error');
    $('row').value = String(studio.scene.row || 0); // the last good row stays
    return;
  }
  takeScene(answer);
}

// ---- The render button: the command line's render, in a process of its own

function showRender(status) {
  const running = status.running;
  $('render').disabled = running;
  $('cancel-render').hidden = !running;
  $('render-progress').textContent = running
      ? (status.progress || 'starting the render') : (status.exit_code === null ? '' :
        status.cancelled ? 'render cancelled' : status.exit_code === 0 ? 'render done' : 'render failed');
  const output = $('render-output');
  output.textContent = '';
  for (const line of status.lines) {
    const item = document.createElement('li');
    item.textContent = line;
    item.className = 'error';
    output.appendChild(item);
  }
  for (const line of status.wrote) {
    const item = document.createElement('li');
    item.textContent = line;
    item.className = 'wrote';
    output.appendChild(item);
  }
  if (running) setTimeout(followRender, 500);
}

async function followRender() {
  const response = await api('/api/render');
  if (response.ok) showRender(await response.json());
}

async function startRender() {
  const response = await api('/api/render', {method: 'POST'});
  const answer = await response.json().catch(() => ({message: 'the render was not answered'}));
  if (!response.ok) { say(answer.message, 'error'); return; }
  showRender(answer);
}

async function cancelRender() {
  const response = await api('/api/render/cancel', {method: 'POST'});
  if (response.ok) showRender(await response.json());
}

async function start() {
  wireTimeline();
  $('play').addEventListener('click', () => play(!studio.playing));
  $('save').addEventListener('click', save);
  $('render').addEventListener('click', startRender);
  $('row').addEventListener('change', pickRow);
  $('cancel-render').addEventListener('click', cancelRender);
  followRender();
  $('fit').addEventListener('change', () => $('viewer').classList.toggle('fit', $('fit').checked));
  $('viewer').classList.add('fit');
  for (const id of ['downsample', 'shown']) $(id).addEventListener('change', () => { studio.dirtyView = true; requestFrame(); });
  const response = await api('/api/scene');
  if (!response.ok) {
    say((await response.json()).message, 'error');
    return;
  }
  takeScene(await response.json());
  loadRows();
  setTimeout(watch, 400);
}

window.addEventListener('DOMContentLoaded', start);
