// The endpoint preview: loads the endpoint this page lies in (its description and, per feature,
// the files a phone loads) with three.js and draws it. Everything comes from the endpoint
// itself: no network beyond the server that serves it.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { MTLLoader } from 'three/addons/loaders/MTLLoader.js';
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';
import { USDLoader } from 'three/addons/loaders/USDLoader.js';
import qrcode from './qrcode-generator/dist/qrcode.mjs';

// The page lies in <endpoint>/preview/.
const kDescriptionUrl = '../api/features';
const kFeatureFilesUrl = '../featurefiles/0/';
// Written beside the page: the files each feature's folder got in the run that wrote it.
const kFileListUrl = 'files.json';
// Written beside files.json when some object is coloured by a property: per folder number the
// property, its unit, the ramp image and the range or the categories it shows.
const kLegendsUrl = 'legends.json';
// A legend lists at most this many categories (the converter makes no more).
const kMaxCategories = 64;
// Enough to keep a local server busy without holding every model in flight at once.
const kParallelLoads = 6;

// What each phone loads from a feature's folder.
const kPlatforms = [
  { key: 'ios', label: 'iOS (.usda)', extension: '.usda' },
  { key: 'android', label: 'Android (.obj, .mtl)', extension: '.obj' },
];

const $ = (id) => document.getElementById(id);

const state = {
  layers: [], // { name, parent, children, features, checkbox }
  features: [], // { name, id, colour, files, legend, layer, checkbox, row, counts, byPlatform }
  platform: null,
  colours: 'description', // or 'files': the colours of each view's own materials
};

// --- the 3D view ----------------------------------------------------------------------------

const canvas = $('canvas');
// The drawing buffer is kept so that what is shown can be read back (tests, screenshots).
const renderer = new THREE.WebGLRenderer({ canvas, antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio);
const scene = new THREE.Scene();
// A dark slate on which white and pale models (the default colour of many files) stand out, and
// dark ones still show their outline.
const kBackground = 0x343c46;
scene.background = new THREE.Color(kBackground);
const camera = new THREE.PerspectiveCamera(45, 1, 0.1, 1000);
// The models' own frame: x east, y north, z up. The controls take the camera's up when made.
camera.up.set(0, 0, 1);
// Looking north and down at an angle, as a geologist first looks at a block model.
camera.position.set(6, -10, 8);
scene.add(camera);
// Lights kept below saturation for a white face turned to the camera, so that white models keep
// their shading: sky light from above, and a headlight from above the viewer's right shoulder.
const skyLight = new THREE.HemisphereLight(0xffffff, 0x5a5f66, 1.3);
skyLight.position.set(0, 0, 1);
scene.add(skyLight);
const headlight = new THREE.DirectionalLight(0xffffff, 1.5);
headlight.position.set(0.5, 1, 2);
headlight.target.position.set(0, 0, -1);
camera.add(headlight, headlight.target);
const controls = new OrbitControls(camera, canvas);
controls.screenSpacePanning = true;
// On a touch screen: one finger orbits, two fingers pan and pinch to zoom.
controls.touches = { ONE: THREE.TOUCH.ROTATE, TWO: THREE.TOUCH.DOLLY_PAN };

// Both phone formats put the vertical on y; these turn each back into the models' own frame, so
// that both views draw the same model in the same place. USD points are (x, z, -y), a rotation;
// OBJ vertices are (x, z, y), a mirror image.
const kToModelFrame = {
  ios: new THREE.Matrix4().set(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1),
  android: new THREE.Matrix4().set(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1),
};

// model scales the vertical (z) for the exaggeration; content moves the models to the origin,
// since projected coordinates in the millions lose precision on the GPU; each platform's group
// turns its files into the models' frame.
const model = new THREE.Group();
const content = new THREE.Group();
model.add(content);
scene.add(model);
const platformGroups = new Map();
function platformGroup(key) {
  let group = platformGroups.get(key);
  if (!group) {
    group = new THREE.Group();
    group.matrixAutoUpdate = false;
    group.matrix.copy(kToModelFrame[key]);
    platformGroups.set(key, group);
    content.add(group);
  }
  return group;
}
let contentPlaced = false;

let renderQueued = false;
function requestRender() {
  if (renderQueued) return;
  renderQueued = true;
  requestAnimationFrame(() => {
    renderQueued = false;
    showSpecks();
    renderer.render(scene, camera);
  });
}

function resize() {
  const width = canvas.clientWidth;
  const height = canvas.clientHeight;
  if (width === 0 || height === 0) return;
  renderer.setSize(width, height, false);
  camera.aspect = width / height;
  camera.updateProjectionMatrix();
  requestRender();
}
new ResizeObserver(resize).observe(canvas);
controls.addEventListener('change', requestRender);

function visibleBox(objects) {
  const box = new THREE.Box3();
  model.updateMatrixWorld(true);
  for (const object of objects) {
    if (object && object.visible) box.expandByObject(object);
  }
  return box;
}

// The share of models "Fit all" frames: those whose centres lie within the 5–95 % range of the
// centres along every axis, widened on both sides by three times that range or the typical
// size of a model, whichever is larger. A lone model far from the rest (another coordinate
// system, a stray point) is left out instead of shrinking all others to specks; models spread
// evenly all stay.
const kBulkLow = 0.05;
const kBulkHigh = 0.95;
const kBulkMargin = 3;

// Returns { box, left }: the box of the bulk of `objects` (the visible ones) and the objects
// left out of it.
function bulkBox(objects) {
  model.updateMatrixWorld(true);
  const shown = objects.filter((object) => object && object.visible);
  const boxes = shown.map((object) => new THREE.Box3().setFromObject(object)).filter((b) => !b.isEmpty());
  const box = new THREE.Box3();
  if (boxes.length < 3) {
    for (const b of boxes) box.union(b);
    return { box, left: [] };
  }
  const centres = boxes.map((b) => b.getCenter(new THREE.Vector3()));
  const sizes = boxes.map((b) => b.getSize(new THREE.Vector3()).length()).sort((a, b) => a - b);
  const typical = sizes[Math.floor(sizes.length / 2)];
  const last = boxes.length - 1;
  const ranges = [0, 1, 2].map((axis) => {
    const sorted = centres.map((c) => c.getComponent(axis)).sort((a, b) => a - b);
    const low = sorted[Math.ceil(kBulkLow * last)];
    const high = sorted[Math.floor(kBulkHigh * last)];
    const margin = kBulkMargin * Math.max(high - low, typical);
    return [low - margin, high + margin];
  });
  const left = [];
  boxes.forEach((b, i) => {
    const inside = ranges.every(([low, high], axis) => {
      const c = centres[i].getComponent(axis);
      return c >= low && c <= high;
    });
    if (inside) box.union(b);
    else left.push(shown[i]);
  });
  return { box, left };
}

let flight = null;
// Moves the camera, keeping its direction, so that `box` fills the view.
function frame(box, animate) {
  if (box.isEmpty()) return;
  const sphere = box.getBoundingSphere(new THREE.Sphere());
  const radius = Math.max(sphere.radius, 1e-6);
  // The narrower of the two angles of view: the horizontal one on a phone held upright.
  const vertical = THREE.MathUtils.degToRad(camera.fov / 2);
  const half = Math.min(vertical, Math.atan(Math.tan(vertical) * camera.aspect));
  const distance = (radius / Math.sin(half)) * 1.1;
  const direction = camera.position.clone().sub(controls.target).normalize();
  if (direction.lengthSq() === 0) direction.set(0, -1, 1).normalize();
  const target = sphere.center.clone();
  const position = target.clone().addScaledVector(direction, distance);
  camera.near = distance / 1000;
  camera.far = distance * 100;
  camera.updateProjectionMatrix();
  if (flight) cancelAnimationFrame(flight);
  if (!animate) {
    controls.target.copy(target);
    camera.position.copy(position);
    controls.update();
    requestRender();
    return;
  }
  const fromTarget = controls.target.clone();
  const fromPosition = camera.position.clone();
  const start = performance.now();
  const step = (now) => {
    const t = Math.min((now - start) / 600, 1);
    const eased = t * t * (3 - 2 * t);
    controls.target.lerpVectors(fromTarget, target, eased);
    camera.position.lerpVectors(fromPosition, position, eased);
    controls.update();
    requestRender();
    flight = t < 1 ? requestAnimationFrame(step) : null;
  };
  flight = requestAnimationFrame(step);
}

function shownObjects() {
  return state.features.map((feature) => feature.byPlatform.get(state.platform)?.object);
}

// What the view was last fitted to (all, a layer, a feature), as a function giving its box now:
// a new exaggeration fits it again.
let framing = null;

function fitTo(boxOf, animate) {
  framing = boxOf;
  frame(boxOf(), animate);
}

function fitAll(animate) {
  fitTo(() => {
    const { box, left } = bulkBox(shownObjects());
    noteLeftOut(left);
    return box;
  }, animate);
}

// Says which models "Fit all" left out, so that none is lost from sight unknowingly.
function noteLeftOut(left) {
  const note = $('fit-note');
  const names = left.map((object) => object.userData.feature.name);
  document.body.dataset.leftOut = String(names.length);
  note.hidden = names.length === 0;
  note.textContent = names.length === 1 ? '1 far-off model left out' : `${names.length} far-off models left out`;
  note.title = names.join('\n');
}

$('fit').addEventListener('click', () => fitAll(true));

$('exaggeration').addEventListener('input', (event) => {
  const factor = Number(event.target.value);
  $('exaggeration-value').textContent = `${factor}×`;
  model.scale.z = factor;
  if (framing) frame(framing(), false);
  requestRender();
});

// A click (not a drag) on a model names its feature.
let pressed = null;
canvas.addEventListener('pointerdown', (event) => {
  pressed = { x: event.clientX, y: event.clientY };
});
canvas.addEventListener('pointerup', (event) => {
  if (!pressed || Math.hypot(event.clientX - pressed.x, event.clientY - pressed.y) > 4) return;
  const rect = canvas.getBoundingClientRect();
  const pointer = new THREE.Vector2(
    ((event.clientX - rect.left) / rect.width) * 2 - 1,
    -((event.clientY - rect.top) / rect.height) * 2 + 1,
  );
  const raycaster = new THREE.Raycaster();
  raycaster.setFromCamera(pointer, camera);
  raycaster.params.Line.threshold = camera.position.distanceTo(controls.target) / 200;
  raycaster.params.Points.threshold = raycaster.params.Line.threshold;
  const hit = raycaster
    .intersectObjects(shownObjects().filter((object) => object && object.visible), true)
    .find((candidate) => isShown(candidate.object));
  const picked = $('picked');
  if (!hit) {
    picked.hidden = true;
    return;
  }
  let object = hit.object;
  while (object && !object.userData.feature) object = object.parent;
  const feature = object.userData.feature;
  picked.textContent = `${feature.name} (${layerPath(feature.layer)})`;
  picked.hidden = false;
});

function isShown(object) {
  for (let o = object; o; o = o.parent) {
    if (!o.visible) return false;
  }
  return true;
}

// --- the phone: the layer list slides in, and the page's address as a QR code ---------------

// The phone layout of preview.css: the view fills the screen, the layer list slides over it.
const phoneLayout = window.matchMedia('(max-width: 700px), (max-height: 500px)');

function showPanel(open) {
  document.body.classList.toggle('panel-open', open);
  $('layers-button').setAttribute('aria-expanded', String(open));
}

$('layers-button').addEventListener('click', () => showPanel(true));
$('panel-close').addEventListener('click', () => showPanel(false));
// On a phone the list covers the view: flying to a feature or a layer closes it, so that the
// flight shows.
$('tree').addEventListener('click', (event) => {
  if (phoneLayout.matches && event.target.closest('.feature .name, .fit-layer')) showPanel(false);
});

// Modules of light margin around the code, which readers need to find it.
const kQuietZone = 4;
// About this many CSS pixels wide, quiet zone included.
const kQrPixels = 200;

// Names by which a computer reaches only itself.
function isLoopback(hostname) {
  return (
    hostname === 'localhost' || hostname.endsWith('.localhost') || /^127\./.test(hostname) || hostname === '[::1]'
  );
}

// Draws the code of `address` dark on light, whole modules on whole device pixels.
function drawQr(address) {
  const code = qrcode(0, 'M');
  code.addData(address);
  code.make();
  const count = code.getModuleCount();
  const modules = count + 2 * kQuietZone;
  const scale = Math.max(2, Math.floor(kQrPixels / modules));
  const ratio = Math.max(1, Math.round(window.devicePixelRatio));
  const qr = $('qr');
  qr.width = qr.height = modules * scale * ratio;
  qr.style.width = qr.style.height = `${modules * scale}px`;
  const context = qr.getContext('2d');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, qr.width, qr.height);
  context.fillStyle = '#000';
  const size = scale * ratio;
  for (let row = 0; row < count; ++row) {
    for (let column = 0; column < count; ++column) {
      if (code.isDark(row, column)) {
        context.fillRect((column + kQuietZone) * size, (row + kQuietZone) * size, size, size);
      }
    }
  }
}

function showShare(open) {
  if (open) {
    const address = location.href.split('#')[0];
    drawQr(address);
    $('share-address').textContent = address;
    const note = $('share-note');
    note.hidden = !isLoopback(location.hostname);
    note.textContent =
      `A phone cannot reach ${location.hostname}, this computer's name for itself: ` +
      'on the phone, open the address vantor printed (--start-server) instead.';
  }
  $('share').hidden = !open;
  $('share-button').setAttribute('aria-expanded', String(open));
}

$('share-button').addEventListener('click', () => showShare($('share').hidden));

// --- the description and the layer tree -----------------------------------------------------

// The description names parents by folder name only: a name stands for the folder of that name
// recorded last, as the folder tree is walked so that a folder is listed before its files.
function readDescription(description) {
  if (!description || !Array.isArray(description.data)) {
    throw new Error('api/features is not an endpoint description');
  }
  const root = { name: '', parent: null, children: [], features: [] };
  const byName = new Map();
  for (const entry of description.data) {
    if (entry.classType === 'feature') {
      const props = new Map((entry.objectProps ?? []).map((p) => [p.name, p.value]));
      const layer = byName.get(entry.parent) ?? root;
      const feature = {
        name: entry.name,
        id: Number(props.get('id')),
        colour: ['color_red', 'color_green', 'color_blue'].map((key) => Number(props.get(key))),
        layer,
        byPlatform: new Map(),
      };
      layer.features.push(feature);
      state.features.push(feature);
    } else {
      const parent = entry.classType === 'modelElementRoot' ? root : byName.get(entry.parent) ?? root;
      const layer = { name: entry.name, parent, children: [], features: [] };
      parent.children.push(layer);
      state.layers.push(layer);
      byName.set(entry.name, layer);
    }
  }
  return root;
}

function layerPath(layer) {
  const names = [];
  for (let l = layer; l && l.parent; l = l.parent) names.unshift(l.name);
  return names.length > 0 ? names.join(' / ') : 'no layer';
}

function checkbox(label) {
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.checked = true;
  box.title = `Show ${label}`;
  box.addEventListener('change', applyVisibility);
  return box;
}

function cssColour([r, g, b]) {
  const channel = (v) => Math.round(Math.min(Math.max(Number.isFinite(v) ? v : 1, 0), 1) * 255);
  return `rgb(${channel(r)}, ${channel(g)}, ${channel(b)})`;
}

// The features of a layer and of the layers inside it.
function featuresUnder(layer) {
  return [...layer.features, ...layer.children.flatMap(featuresUnder)];
}

// A layer whose name another layer shares ("sgrid" in two folders) is shown by its path.
function repeatedNames() {
  const seen = new Map();
  for (const layer of state.layers) seen.set(layer.name, (seen.get(layer.name) ?? 0) + 1);
  return new Set([...seen].filter(([, count]) => count > 1).map(([name]) => name));
}

function buildTree(layer, list, repeated = repeatedNames()) {
  for (const child of layer.children) {
    const item = document.createElement('li');
    item.className = 'layer';
    const row = document.createElement('div');
    row.className = 'row';
    const path = layerPath(child);
    child.checkbox = checkbox(path);
    child.checkbox.dataset.layer = child.name;
    child.checkbox.dataset.path = path;
    const name = element('span', 'name', repeated.has(child.name) ? path : child.name);
    const fit = element('button', 'fit-layer', 'Fit');
    fit.type = 'button';
    fit.title = `Fit ${path}`;
    fit.dataset.path = path;
    fit.addEventListener('click', () => {
      const objects = () => featuresUnder(child).map((feature) => feature.byPlatform.get(state.platform)?.object);
      fitTo(() => bulkBox(objects()).box, true);
    });
    row.append(child.checkbox, name, fit);
    const sub = document.createElement('ul');
    item.append(row, sub);
    list.append(item);
    buildTree(child, sub, repeated);
  }
  for (const feature of layer.features) {
    const item = document.createElement('li');
    item.className = 'feature';
    item.dataset.id = String(feature.id);
    const row = document.createElement('div');
    row.className = 'row';
    feature.checkbox = checkbox(feature.name);
    feature.checkbox.dataset.feature = String(feature.id);
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = feature.legend ? legendSwatch(feature) : cssColour(feature.colour);
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = feature.name;
    name.title = 'Fly to it';
    name.addEventListener('click', () => {
      const object = feature.byPlatform.get(state.platform)?.object;
      if (object) fitTo(() => visibleBox([object]), true);
    });
    feature.counts = document.createElement('span');
    feature.counts.className = 'counts';
    row.append(feature.checkbox, swatch, name, feature.counts);
    item.append(row);
    if (feature.legend) item.append(legendOf(feature));
    feature.row = item;
    list.append(item);
  }
}

function featureChecked(feature) {
  if (!feature.checkbox.checked) return false;
  for (let l = feature.layer; l && l.parent; l = l.parent) {
    if (!l.checkbox.checked) return false;
  }
  return true;
}

// Shows the features of the current platform whose box and layers' boxes are all checked.
function applyVisibility() {
  let shown = 0;
  for (const feature of state.features) {
    for (const [platform, loaded] of feature.byPlatform) {
      if (!loaded.object) continue;
      loaded.object.visible = platform === state.platform && featureChecked(feature);
      if (loaded.object.visible) ++shown;
    }
  }
  document.body.dataset.shown = String(shown);
  requestRender();
}

// --- legends of coloured features ---------------------------------------------------------

const valueFormat = new Intl.NumberFormat('en', { maximumSignificantDigits: 6, useGrouping: false });

function formatValue(value) {
  return typeof value === 'number' ? valueFormat.format(value) : String(value ?? '');
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// The ramp rows of the feature's own image, so that the bar shows exactly the colours the
// models are drawn with. The image's lower half is the ramp, its upper half the no-data grey.
function drawRamp(bar, url) {
  const image = new Image();
  image.addEventListener('load', () => {
    bar.width = image.naturalWidth;
    bar.height = 1;
    const context = bar.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(image, 0, image.naturalHeight - 1, image.naturalWidth, 1, 0, 0, bar.width, 1);
    bar.dataset.state = 'drawn';
  });
  image.addEventListener('error', () => {
    bar.hidden = true;
    bar.dataset.state = 'failed';
  });
  image.src = url;
}

// The grey of a ramp image's no-data half, in which a model without any value is drawn.
const kNoDataColour = 'rgb(128, 128, 128)';

// A coloured model is drawn in its image's colours, not in the description's one colour: its
// swatch shows the image's ramp half squeezed to the swatch.
function legendSwatch(feature) {
  const legend = feature.legend;
  if (legend.noData || !legend.image) return kNoDataColour;
  return `${kNoDataColour} url("${fileUrl(feature, String(legend.image))}") left bottom / 100% 200% no-repeat`;
}

// The property a feature is coloured by: its name and unit, then a colour bar from low to high,
// or a swatch per category; "no data" when the property holds no value.
function legendOf(feature) {
  const legend = feature.legend;
  const box = element('div', 'legend');
  const title = element('div', 'legend-title', String(legend.property ?? ''));
  if (legend.unit) title.append(' ', element('span', 'unit', `(${legend.unit})`));
  if (legend.map) title.title = `colour map ${legend.map}`;
  box.append(title);
  if (legend.noData) {
    box.append(element('div', 'no-data', 'no data'));
    return box;
  }
  if (Array.isArray(legend.categories)) {
    const list = element('ul', 'categories');
    for (const category of legend.categories.slice(0, kMaxCategories)) {
      const swatch = element('span', 'swatch');
      swatch.style.background = String(category.color ?? '');
      const item = element('li');
      item.append(swatch, formatValue(category.value));
      list.append(item);
    }
    box.append(list);
    return box;
  }
  const bar = element('canvas', 'ramp');
  if (legend.image) drawRamp(bar, fileUrl(feature, String(legend.image)));
  else bar.hidden = true;
  const range = element('div', 'range');
  range.append(element('span', 'low', formatValue(legend.low)), element('span', 'high', formatValue(legend.high)));
  box.append(bar, range);
  return box;
}

// legends.json exists only when some object is coloured, and then that object's folder holds its
// ramp image: asking only then keeps an uncoloured endpoint free of a failed request. Missing,
// it means no legends; unreadable, it is reported and the models still show.
async function readLegends() {
  const coloured = state.features.some((feature) =>
    (feature.files ?? []).some((name) => name.toLowerCase().endsWith('.png')),
  );
  if (!coloured) return;
  let legends;
  try {
    const response = await fetch(kLegendsUrl);
    if (response.status === 404) return;
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
    legends = await response.json();
  } catch (error) {
    message(`preview/${kLegendsUrl}: ${reason(error)}`);
    return;
  }
  for (const feature of state.features) {
    const legend = legends && legends[String(feature.id)];
    if (legend && typeof legend === 'object') feature.legend = legend;
  }
}

// --- loading --------------------------------------------------------------------------------

function message(text) {
  const item = document.createElement('li');
  item.textContent = text;
  $('messages').append(item);
}

async function fetchOk(url, as) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
  return response[as]();
}

function folderUrl(feature) {
  return `${kFeatureFilesUrl}${feature.id}/`;
}

function fileUrl(feature, name) {
  return `${folderUrl(feature)}${encodeURIComponent(name)}`;
}

// The images a model's materials name (a coloured model's ramp) load beside it, relative to its
// folder. This records those that fail and settles when all have ended, loaded or not.
function imageWatch() {
  const manager = new THREE.LoadingManager();
  const watch = { manager, failed: [] };
  watch.ended = new Promise((resolve) => {
    manager.onLoad = resolve;
  });
  manager.onError = (url) => watch.failed.push(decodeURIComponent(url.slice(url.lastIndexOf('/') + 1)));
  return watch;
}

function imageFailures(watch, failures) {
  for (const image of watch.failed) failures.push(`${image}: the image did not load`);
}

// The OBJ file with the materials of the library its mtllib line names, as a phone reads it. A
// library or image that fails costs only the colours: the model still shows, and the failure is
// listed.
async function loadObj(feature, name, failures) {
  const text = await fetchOk(fileUrl(feature, name), 'text');
  const loader = new OBJLoader();
  const library = /^mtllib[ \t]+(.+?)[ \t]*$/m.exec(text);
  if (library) {
    try {
      const url = fileUrl(feature, library[1]);
      const watch = imageWatch();
      const materials = new MTLLoader(watch.manager).parse(await fetchOk(url, 'text'), folderUrl(feature));
      materials.preload();
      loader.setMaterials(materials);
      // Only image loads pass through the manager, and only a material with a map starts one.
      if (Object.values(materials.materials).some((material) => material.map)) await watch.ended;
      imageFailures(watch, failures);
    } catch (error) {
      failures.push(`${library[1]}: ${reason(error)}`);
    }
  }
  return loader.parse(text);
}

// Resolves once the model and the images it names have loaded or failed.
async function loadUsd(feature, name, failures) {
  const watch = imageWatch();
  const object = await new USDLoader(watch.manager).loadAsync(fileUrl(feature, name));
  imageFailures(watch, failures);
  return object;
}

function reason(error) {
  if (error && error.response) return `${error.response.status} ${error.response.statusText}`;
  return error && error.message ? error.message : String(error);
}

// The vertices of a geometry: the loaders give each triangle or segment its own copies, so
// those at one position count once, as in the file.
function distinctVertices(geometry) {
  const position = geometry.attributes.position;
  if (geometry.index) return position.count;
  const seen = new Set();
  for (let i = 0; i < position.count; ++i) {
    seen.add(`${position.getX(i)} ${position.getY(i)} ${position.getZ(i)}`);
  }
  return seen.size;
}

// Triangles and vertices the phone is handed for one loaded model.
function countGeometry(object) {
  const counts = { triangles: 0, vertices: 0 };
  object.traverse((child) => {
    const geometry = child.geometry;
    if (!geometry || !geometry.attributes.position) return;
    counts.vertices += distinctVertices(geometry);
    if (child.isMesh) {
      counts.triangles += (geometry.index ? geometry.index.count : geometry.attributes.position.count) / 3;
    }
  });
  return counts;
}

// A ramp image is 8 texels high with the ramp and the no-data grey in its two halves: mipmaps
// would blend the two, so it is filtered at full size only. Categories keep hard edges.
function prepareRamp(texture, categorical) {
  texture.generateMipmaps = false;
  texture.minFilter = categorical ? THREE.NearestFilter : THREE.LinearFilter;
  texture.magFilter = categorical ? THREE.NearestFilter : THREE.LinearFilter;
  texture.colorSpace = THREE.SRGBColorSpace;
  if (texture.image) texture.needsUpdate = true;
}

function materialsOf(object) {
  if (!object.material) return [];
  return (Array.isArray(object.material) ? object.material : [object.material]).filter(Boolean);
}

// Returns the size ("256x8") of the first image a material of the model shows, if any loaded.
function prepare(object, feature) {
  const categorical = Boolean(feature.legend && Array.isArray(feature.legend.categories));
  let map = null;
  object.traverse((child) => {
    if (child.isPoints) {
      // The loaders draw a point one pixel wide: too small to find on a screen.
      for (const material of materialsOf(child)) {
        material.size = kPointPixels;
        material.sizeAttenuation = false;
      }
    }
    if (!child.isMesh) return;
    for (const material of materialsOf(child)) {
      // Geological surfaces are open sheets: both sides must show, as in the phone viewers.
      material.side = THREE.DoubleSide;
      if (!material.map) continue;
      prepareRamp(material.map, categorical);
      const image = material.map.image;
      if (!map && image && image.width > 0) map = `${image.width}x${image.height}`;
    }
  });
  object.userData.feature = feature;
  return map;
}

// Loads the files of `platform` for one feature; records what failed, and never throws.
async function loadFeature(feature, platform) {
  const loaded = { object: null, failed: false, counts: null, map: null };
  feature.byPlatform.set(platform.key, loaded);
  const names = (feature.files ?? []).filter((name) => name.endsWith(platform.extension));
  const failures = [];
  if (!feature.files) failures.push('no file list for this feature');
  else if (names.length === 0) failures.push(`no ${platform.extension} file`);
  const group = new THREE.Group();
  for (const name of names) {
    try {
      const object =
        platform.key === 'ios' ? await loadUsd(feature, name, failures) : await loadObj(feature, name, failures);
      group.add(object);
    } catch (error) {
      failures.push(`${name}: ${reason(error)}`);
    }
  }
  for (const failure of failures) {
    message(`${feature.name} (featurefiles/0/${feature.id}): ${failure}`);
  }
  loaded.failed = failures.length > 0;
  if (group.children.length > 0) {
    loaded.map = prepare(group, feature);
    loaded.object = group;
    loaded.counts = countGeometry(group);
    addSpeck(loaded, group);
    paint(group, feature);
    platformGroup(platform.key).add(group);
    placeContent(group);
  }
}

// Moves the models so that the first one loaded sits at the origin while the others load.
function placeContent(object) {
  if (contentPlaced) return;
  const box = visibleBox([object]);
  if (box.isEmpty()) return;
  content.position.sub(box.getCenter(new THREE.Vector3()));
  contentPlaced = true;
}

// Once everything has loaded: the bulk of the models at the origin. The offset then stays for
// every view, so that switching views keeps the camera on the same place of the models.
function centreContent() {
  const { box } = bulkBox(shownObjects());
  if (box.isEmpty()) return;
  const centre = box.getCenter(new THREE.Vector3());
  centre.z /= model.scale.z;
  content.position.sub(centre);
  contentPlaced = true;
}

// --- colours ----------------------------------------------------------------------------------

// The description's colour of a feature (what the phone's list shows), or null when it has none.
function descriptionColour(feature) {
  if (!feature.colour.every(Number.isFinite)) return null;
  const [r, g, b] = feature.colour.map((v) => Math.min(Math.max(v, 0), 1));
  return new THREE.Color().setRGB(r, g, b, THREE.SRGBColorSpace);
}

// Draws a model in the chosen colours: the description's or its files' own materials. A model
// coloured by a property keeps its image in both.
function paint(object, feature) {
  const own = state.colours === 'description' ? descriptionColour(feature) : null;
  object.traverse((child) => {
    for (const material of materialsOf(child)) {
      if (material.map || !material.color) continue;
      if (!material.userData.fileColour) material.userData.fileColour = material.color.clone();
      material.color.copy(own ?? material.userData.fileColour);
    }
  });
}

function paintAll() {
  for (const feature of state.features) {
    for (const loaded of feature.byPlatform.values()) {
      if (loaded.object) paint(loaded.object, feature);
    }
  }
  document.body.dataset.colours = state.colours;
  requestRender();
}

for (const radio of document.querySelectorAll('input[name="colours"]')) {
  radio.addEventListener('change', () => {
    state.colours = radio.value;
    paintAll();
  });
}

// --- specks: models too small to see at the current view --------------------------------------

// Points the loaders draw, and the dot a model too small to see gets, in CSS pixels.
const kPointPixels = 6;
// A model whose box spans fewer pixels than this on the screen (a point's marker, a model far off)
// is also drawn as a dot, so that it stays in sight at any view.
const kSpeckPixels = 4;

// A dot at the centre of the model, in its files' colour, shown only while it is a speck.
function addSpeck(loaded, group) {
  const box = new THREE.Box3().setFromObject(group);
  if (box.isEmpty()) return;
  const geometry = new THREE.BufferGeometry().setFromPoints([box.getCenter(new THREE.Vector3())]);
  let colour = null;
  group.traverse((child) => {
    for (const material of materialsOf(child)) {
      if (!colour && !material.map && material.color) colour = material.color;
    }
  });
  const material = new THREE.PointsMaterial({ size: kPointPixels + 1, sizeAttenuation: false });
  if (colour) material.color.copy(colour);
  loaded.speck = new THREE.Points(geometry, material);
  loaded.speck.visible = false;
  group.add(loaded.speck);
}

const speckSphere = new THREE.Sphere();
function showSpecks() {
  model.updateMatrixWorld(true);
  const perPixel = (2 * Math.tan(THREE.MathUtils.degToRad(camera.fov / 2))) / Math.max(canvas.clientHeight, 1);
  for (const feature of state.features) {
    const loaded = feature.byPlatform.get(state.platform);
    if (!loaded || !loaded.speck || !loaded.object.visible) continue;
    loaded.speck.visible = false;
    new THREE.Box3().setFromObject(loaded.object).getBoundingSphere(speckSphere);
    const distance = Math.max(speckSphere.center.distanceTo(camera.position), camera.near);
    loaded.speck.visible = (2 * speckSphere.radius) / (distance * perPixel) < kSpeckPixels;
  }
}

const numberFormat = new Intl.NumberFormat('en');

function showCounts() {
  const total = { triangles: 0, vertices: 0 };
  for (const feature of state.features) {
    const loaded = feature.byPlatform.get(state.platform);
    feature.row.classList.toggle('failed', Boolean(loaded && loaded.failed));
    // For scripts: the size of the image the shown model is textured with.
    if (loaded && loaded.map) feature.row.dataset.map = loaded.map;
    else delete feature.row.dataset.map;
    if (!loaded || !loaded.counts) {
      feature.counts.textContent = '';
      continue;
    }
    const { triangles, vertices } = loaded.counts;
    feature.counts.textContent = `${numberFormat.format(triangles)} ▲ · ${numberFormat.format(vertices)} v`;
    feature.counts.title = `${triangles} triangles, ${vertices} vertices`;
    total.triangles += triangles;
    total.vertices += vertices;
  }
  $('totals').textContent =
    `${numberFormat.format(total.triangles)} triangles, ` +
    `${numberFormat.format(total.vertices)} vertices in total`;
}

function progress(done, total) {
  $('progress-bar').max = Math.max(total, 1);
  $('progress-bar').value = done;
  $('progress-text').textContent = `Loading ${done} of ${total} features…`;
}

async function showPlatform(platform) {
  state.platform = platform.key;
  const body = document.body;
  body.dataset.state = 'loading';
  const todo = state.features.filter((feature) => !feature.byPlatform.has(platform.key));
  let done = state.features.length - todo.length;
  progress(done, state.features.length);
  $('progress').classList.remove('done');
  let next = 0;
  const worker = async () => {
    while (next < todo.length) {
      const feature = todo[next++];
      await loadFeature(feature, platform);
      progress(++done, state.features.length);
      if (state.platform === platform.key) {
        applyVisibility();
        showCounts();
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(kParallelLoads, todo.length) }, worker));
  if (state.platform !== platform.key) return; // switched meanwhile: that load reports
  const loaded = state.features.filter((f) => f.byPlatform.get(platform.key)?.object).length;
  const failed = state.features.filter((f) => f.byPlatform.get(platform.key)?.failed).length;
  applyVisibility();
  showCounts();
  // The first view fitted stays fitted for the others: switching views keeps the camera, so
  // that both show the same place.
  if (!framing) {
    centreContent();
    fitAll(false);
  }
  $('progress').classList.add('done');
  $('progress-text').textContent =
    `${loaded} of ${state.features.length} features shown` + (failed > 0 ? `, ${failed} failed` : '');
  body.dataset.features = String(state.features.length);
  body.dataset.loaded = String(loaded);
  body.dataset.failed = String(failed);
  body.dataset.platform = platform.key;
  // The last frame must be drawn before anyone reads the state.
  requestAnimationFrame(() => requestAnimationFrame(() => { body.dataset.state = 'done'; }));
}

function offerPlatforms(platforms, chosen) {
  const fieldset = $('platforms');
  for (const platform of platforms) {
    const label = document.createElement('label');
    const radio = document.createElement('input');
    radio.type = 'radio';
    radio.name = 'platform';
    radio.value = platform.key;
    radio.checked = platform === chosen;
    radio.addEventListener('change', () => showPlatform(platform));
    label.append(radio, ` ${platform.label}`);
    fieldset.append(label);
  }
  fieldset.hidden = platforms.length === 0;
}

async function start() {
  document.body.dataset.colours = state.colours;
  const [description, fileList] = await Promise.allSettled([
    fetchOk(kDescriptionUrl, 'json'),
    fetchOk(kFileListUrl, 'json'),
  ]);
  if (description.status === 'rejected') {
    throw new Error(`api/features: ${reason(description.reason)}`);
  }
  const root = readDescription(description.value);
  if (fileList.status === 'rejected') {
    message(`preview/${kFileListUrl}: ${reason(fileList.reason)}`);
  } else {
    const perFolder = fileList.value.featurefiles ?? [];
    for (const feature of state.features) feature.files = perFolder[feature.id];
    await readLegends();
  }
  buildTree(root, $('tree'));

  const present = kPlatforms.filter((platform) =>
    state.features.some((feature) => (feature.files ?? []).some((n) => n.endsWith(platform.extension))),
  );
  const asked = new URLSearchParams(location.search).get('platform');
  const chosen = present.find((platform) => platform.key === asked) ?? present[0] ?? kPlatforms[0];
  offerPlatforms(present, chosen);
  await showPlatform(chosen);
}

// Opened as a file, the browser refuses the requests: index.html's own script says so.
if (location.protocol !== 'file:') {
  start().catch((error) => {
    message(`The endpoint could not be read: ${reason(error)}`);
    $('progress-text').textContent = 'Nothing to show';
    const body = document.body;
    body.dataset.features = '0';
    body.dataset.loaded = '0';
    body.dataset.failed = '0';
    body.dataset.state = 'done';
  });
}
