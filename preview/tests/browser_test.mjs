// The preview page in a real browser: converts a model folder with --preview, serves the output
// with python3's http.server on 127.0.0.1, opens the page in headless Chromium (WebGL through
// SwiftShader) and checks what it shows.
//
//   node browser_test.mjs <vantor> <case>
//
// Cases: examples-ios, examples-android, examples-both (examples/), corpus-ios, corpus-android,
// corpus-both (the shared corpus), coloured (two surfaces with a property each, converted with
// --color-by), corpus-coloured-ios, corpus-coloured-android (the shared corpus with --color-by
// auto and grid sections), layout (a few squares, a wall and a point near each other, one square
// far off, two layers of the same name), phone (the layout models on a touch screen of 390 × 844,
// and the page's QR code). Exits 0 when the checks pass, 1 when one fails; prints a line starting with
// "SKIPPED (browser test):" and exits 0 when Chromium, playwright-core or the corpus is missing
// (ctest reports the test as skipped). With VANTOR_SCREENSHOT_DIR set, the coloured, layout and
// phone cases save their screenshots there.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../..');
const [vantor, testCase] = process.argv.slice(2);

function skip(reason) {
  console.log(`SKIPPED (browser test): ${reason}`);
  process.exit(0);
}

function findChromium() {
  if (process.env.VANTOR_CHROMIUM) return process.env.VANTOR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' });
    if (found.status === 0) return found.stdout.trim();
  }
  return null;
}

let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skip('playwright-core is not installed (npm ci in preview/, or scripts/setup-deps.sh)');
}
const chromiumPath = findChromium();
if (!chromiumPath) skip('no chromium on the search path (Debian package chromium)');

// Everything the corpus holds, coloured as its files paint it.
const kCorpusColoured = [
  '--all-gocad-extensions', '--all-objects', '--mesh-lines', '--solid-boundary', '--color-by', 'auto',
  '--grid-sections', '--keep-going',
];
// Corpus files a coloured run skips, and why: a voxet whose property file is shorter than the
// grid, a TSurf file whose SGrid names a flags file that is not there, and a voxet whose values
// lie in an ASCII data file (not read, so it has no colours and no form on a phone).
const kCorpusColouredSkips = [
  'implicitbenchmark/Claudius/Results_Lachlan/Results.vo',
  'opengeode/sgrid_tsurf.ts',
  'opengeode/test.vo',
];

const cases = {
  'examples-ios': { input: path.join(repo, 'examples'), target: 'ios' },
  'examples-android': { input: path.join(repo, 'examples'), target: 'android' },
  'examples-both': { input: path.join(repo, 'examples'), target: 'both' },
  'corpus-ios': { input: 'corpus', target: 'ios' },
  'corpus-android': { input: 'corpus', target: 'android' },
  coloured: { input: 'fixture', target: 'both', options: ['--color-by', 'porosity,unit'] },
  'corpus-coloured-ios': { input: 'corpus', target: 'ios', options: kCorpusColoured },
  'corpus-coloured-android': { input: 'corpus', target: 'android', options: kCorpusColoured },
  'corpus-both': { input: 'corpus', target: 'both' },
  layout: { input: 'layout', target: 'both', options: ['--mesh-lines', '--line-radius', '0.001'] },
  phone: { input: 'layout', target: 'ios', options: ['--mesh-lines', '--line-radius', '0.001'] },
};
const chosen = cases[testCase];
if (!vantor || !chosen) {
  console.error(`usage: node browser_test.mjs <vantor> <${Object.keys(cases).join('|')}>`);
  process.exit(2);
}
if (chosen.input === 'corpus') {
  const shared = process.env.VANTOR_SHARED_DIR ?? path.join(repo, '..', 'shared');
  chosen.input = path.join(shared, 'corpus');
  if (!fs.existsSync(chosen.input)) skip(`no corpus at ${chosen.input}`);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vantor-preview-'));
const cleanups = [() => fs.rmSync(work, { recursive: true, force: true })];
if (chosen.input === 'fixture') chosen.input = colouredInput();
if (chosen.input === 'layout') chosen.input = layoutInput();

// Converts the case's input; the corpus holds kinds a platform has no form for, so its runs
// skip those (exit status 1 with "Skipped" lines) and convert the rest.
function convert() {
  const output = path.join(work, 'endpoint');
  const args = ['-i', chosen.input, '-o', output, '--preview', '--target-platform', chosen.target];
  const corpus = testCase.startsWith('corpus');
  if (chosen.options) args.push(...chosen.options);
  else if (corpus) args.push('--keep-going', '--all-gocad-extensions');
  const run = spawnSync(vantor, args, { encoding: 'utf8' });
  const ok = run.status === 0 || (corpus && run.status === 1 && /^Skipped \d+ of \d+ objects$/m.test(run.stderr));
  assert.ok(ok, `vantor ${args.join(' ')} ended with ${run.status}:\n${run.stdout}${run.stderr}`);
  if (chosen.options === kCorpusColoured) {
    // Only the files known to fail are skipped; everything else converts.
    const skipped = [...run.stderr.matchAll(/^Skipped (.+?)(?: \(.*\))?: "/gm)].map((m) =>
      path.relative(chosen.input, m[1]).split(path.sep).join('/'),
    );
    for (const file of skipped) assert.ok(kCorpusColouredSkips.includes(file), `skipped ${file}:\n${run.stderr}`);
  }
  return output;
}

// python3 -m http.server on a free port of 127.0.0.1; resolves to the server's address.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], {
      cwd: folder,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    cleanups.push(() => server.kill());
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const port = /port (\d+)/.exec(text);
      if (port) resolve(`http://127.0.0.1:${port[1]}`);
    });
    server.on('exit', (code) => reject(new Error(`http.server ended with ${code}: ${text}`)));
  });
}

// The share of the canvas that differs from the page's background.
function drawnShare(page) {
  return page.evaluate(async () => {
    // What a change asked for is drawn at the next frame.
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    let drawn = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const off =
        Math.abs(pixels[i] - 0x34) + Math.abs(pixels[i + 1] - 0x3c) + Math.abs(pixels[i + 2] - 0x46);
      if (off > 24) ++drawn;
    }
    return drawn / (pixels.length / 4);
  });
}

async function state(page) {
  await page.waitForSelector('body[data-state="done"]', { timeout: 120_000 });
  return page.evaluate(() => ({ ...document.body.dataset }));
}

function featureCount(endpoint) {
  const description = JSON.parse(fs.readFileSync(path.join(endpoint, 'api/features'), 'utf8'));
  return description.data.filter((entry) => entry.classType === 'feature').length;
}

// Loads the page and checks that every feature shows and nothing went wrong on the way.
async function openClean(browser, url, expectedFeatures, platform, viewport = { width: 1000, height: 700 }, options = {}) {
  const page = await browser.newPage({ viewport, ...options });
  const problems = [];
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page: ${error.message}`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`${r.status()} ${r.url()}`);
  });
  const started = performance.now();
  await page.goto(platform ? `${url}?platform=${platform}` : url);
  const shown = await state(page);
  const seconds = ((performance.now() - started) / 1000).toFixed(2);
  console.log(`${testCase}: ${shown.loaded} features on ${shown.platform} in ${seconds} s`);
  assert.deepEqual(problems, []);
  assert.equal(shown.features, String(expectedFeatures));
  assert.equal(shown.loaded, String(expectedFeatures));
  assert.equal(shown.failed, '0');
  assert.ok((await drawnShare(page)) > 0.01, 'the canvas is blank');
  return page;
}

async function platformsOffered(page) {
  return page.$$eval('#platforms input', (inputs) => inputs.map((input) => input.value));
}

// --- the coloured cases ---------------------------------------------------------------------

// Two flat squares side by side: Porosity, coloured over a continuous ramp (the file's clips set
// its range; low along one edge, high along the other), and Units, whose whole-number values
// take categories.
function colouredInput() {
  const input = path.join(work, 'input');
  fs.mkdirSync(path.join(input, 'Coloured'), { recursive: true });
  const surface = (name, header, x, values) =>
    `GOCAD TSurf 1\nHEADER {\nname:${name}\n}\n${header}TFACE\n` +
    [[0, 0], [1, 0], [1, 1], [0, 1]]
      .map(([u, v], i) => `PVRTX ${i + 1} ${x + u} ${v} 0 ${values[i]}\n`)
      .join('') +
    'TRGL 1 2 3\nTRGL 1 3 4\nEND\n';
  fs.writeFileSync(
    path.join(input, 'Coloured', 'Porosity.ts'),
    surface(
      'Porosity',
      'PROPERTIES porosity\nPROPERTY_CLASSES porosity\nUNITS %\n' +
        'PROPERTY_CLASS_HEADER porosity {\nlow_clip:0.02\nhigh_clip:0.31\n}\n',
      0,
      [0.02, 0.02, 0.31, 0.31],
    ),
  );
  // Categories 1, 2, 5, 2 at the corners: both triangles span all three, 1 and 5 alike.
  fs.writeFileSync(
    path.join(input, 'Coloured', 'Units.ts'),
    surface('Units', 'PROPERTIES unit\n', 1.5, [1, 2, 5, 2]),
  );
  return input;
}

// --- the layout case and the corpus in both views ------------------------------------------

// A GOCAD TSurf of the given corners (two triangles) in the given colour.
function square(name, colour, corners) {
  return (
    `GOCAD TSurf 1\nHEADER {\nname:${name}\n*solid*color:${colour} 1\n}\nTFACE\n` +
    corners.map((c, i) => `VRTX ${i + 1} ${c.join(' ')}\n`).join('') +
    'TRGL 1 2 3\nTRGL 1 3 4\nEND\n'
  );
}

// A flat unit square at (x, y) on z = 0.
function flat(x, y) {
  return [[x, y, 0], [x + 1, y, 0], [x + 1, y + 1, 0], [x, y + 1, 0]];
}

// Near/: a red and a blue square (in Near/sgrid), a white one, a yellow wall one unit high and
// a lone point; Far/sgrid: a green square a hundred kilometres off.
function layoutInput() {
  const input = path.join(work, 'input');
  const files = {
    'Near/sgrid/Red.ts': square('Red', '1 0 0', flat(0, 0)),
    'Near/sgrid/Blue.ts': square('Blue', '0 0 1', flat(2, 0)),
    'Near/White.ts': square('White', '1 1 1', flat(0, 2)),
    'Near/Wall.ts': square('Wall', '1 1 0', [[0, 4, 0], [3, 4, 0], [3, 4, 1], [0, 4, 1]]),
    'Near/Collar.ts': 'GOCAD VSet 1\nHEADER {\nname:Collar\n*atoms*color:1 0 1 1\n}\nVRTX 1 1.5 3.5 0.5\nEND\n',
    'Far/sgrid/Far.ts': square('Far', '0 1 0', flat(100_000, 0)),
  };
  for (const [file, text] of Object.entries(files)) {
    fs.mkdirSync(path.join(input, path.dirname(file)), { recursive: true });
    fs.writeFileSync(path.join(input, file), text);
  }
  return input;
}

// The description's colour of each feature name, as 0–255 sRGB (what the swatches show).
function descriptionColours(endpoint) {
  const description = JSON.parse(fs.readFileSync(path.join(endpoint, 'api/features'), 'utf8'));
  const colours = new Map();
  for (const entry of description.data.filter((e) => e.classType === 'feature')) {
    const props = new Map(entry.objectProps.map((p) => [p.name, Number(p.value)]));
    colours.set(entry.name, ['color_red', 'color_green', 'color_blue'].map((k) => Math.round(props.get(k) * 255)));
  }
  return colours;
}

// Of the canvas: the pixels drawn in `colour` as lit (any pixel off the background without a
// colour): their share, their count and their bounding box
// [left, top, right, bottom] (null when none), and the mean brightness of those pixels.
function measure(page, colour = null) {
  return page.evaluate(async (colour) => {
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    const background = [0x34, 0x3c, 0x46];
    // The colour scaled by the light, plus a little white where a material reflects it.
    const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const lit = (p, c) => {
      const cc = dot(c, c);
      const sum = c[0] + c[1] + c[2];
      const det = 3 * cc - sum * sum;
      const pc = dot(p, c);
      const ps = p[0] + p[1] + p[2];
      let w = det > 1 ? (cc * ps - sum * pc) / det : 0;
      w = Math.min(Math.max(w, 0), 48);
      const k = (pc - w * sum) / Math.max(cc, 1);
      return k > 0.4 && k < 1.4 && c.every((v, i) => Math.abs(p[i] - k * v - w) <= 16);
    };
    let count = 0;
    let brightness = 0;
    const box = [Infinity, Infinity, -Infinity, -Infinity];
    for (let i = 0; i < pixels.length; i += 4) {
      const p = [pixels[i], pixels[i + 1], pixels[i + 2]];
      const hit = colour ? lit(p, colour) : p.reduce((sum, v, k) => sum + Math.abs(v - background[k]), 0) > 24;
      if (!hit) continue;
      ++count;
      brightness += (p[0] + p[1] + p[2]) / 3;
      const x = (i / 4) % copy.width;
      const y = Math.floor(i / 4 / copy.width);
      box[0] = Math.min(box[0], x);
      box[1] = Math.min(box[1], y);
      box[2] = Math.max(box[2], x);
      box[3] = Math.max(box[3], y);
    }
    return {
      share: count / (pixels.length / 4),
      count,
      box: count > 0 ? box : null,
      brightness: count > 0 ? brightness / count : 0,
      size: [copy.width, copy.height],
    };
  }, colour);
}

// Shows only the features of these names.
async function isolate(page, names) {
  await page.$$eval(
    '#tree li.feature',
    (rows, names) => {
      for (const row of rows) {
        const box = row.querySelector(':scope > .row input[data-feature]');
        box.checked = names.includes(row.querySelector('.name').textContent);
        box.dispatchEvent(new Event('change'));
      }
    },
    names,
  );
}

const showAll = (page) =>
  page.$$eval('input[data-feature], input[data-layer]', (boxes) => {
    for (const box of boxes) {
      box.checked = true;
      box.dispatchEvent(new Event('change'));
    }
  });

// Flies to the first feature of that name and waits for the flight to end.
async function flyTo(page, name) {
  await page.click(`#tree li.feature .name >> text="${name}"`);
  await settled(page);
}

async function switchTo(page, platform) {
  await page.check(`#platforms input[value="${platform}"]`);
  await page.waitForSelector(`body[data-platform="${platform}"][data-state="done"]`);
  await settled(page, true);
}

// The layout case: fit all to the bulk, a fit per layer, a lone point's dot, a white model on
// the background, the refit on a new exaggeration, repeated layer names as paths, and the page
// opened as a file.
async function checkLayout(browser, url, endpoint) {
  const colours = descriptionColours(endpoint);
  const page = await openClean(browser, url, featureCount(endpoint), 'ios');

  // The two sgrid layers show their paths, the others their names.
  const layers = await page.$$eval('#tree li.layer > .row > .name', (names) => names.map((n) => n.textContent));
  assert.deepEqual([...layers].sort(), ['Far', 'Far / sgrid', 'Near', 'Near / sgrid']);

  // Fit all leaves the far square out and says so: the near models fill the view.
  assert.equal(await page.getAttribute('body', 'data-left-out'), '1');
  assert.equal(await page.textContent('#fit-note'), '1 far-off model left out');
  await screenshot(page, 'layout-fit-all');
  const bulk = await measure(page);
  console.log(`layout: the near models cover ${(100 * bulk.share).toFixed(1)} % of the view after Fit all`);
  assert.ok(bulk.share > 0.1, `Fit all drew ${bulk.share} of the view`);
  for (const name of ['Red', 'Blue', 'White']) {
    const { share } = await measure(page, colours.get(name));
    assert.ok(share > 0.01, `${name}: ${share} of the view`);
  }
  // The point's marker (a thousandth of a unit) is far below a pixel: its dot shows it.
  const collar = await measure(page, colours.get('Collar'));
  assert.ok(collar.count >= 16, `the lone point covers ${collar.count} pixels`);

  // A layer's own fit shows the far square.
  await page.click('button.fit-layer[data-path="Far / sgrid"]');
  await settled(page);
  const far = await measure(page, colours.get('Far'));
  assert.ok(far.share > 0.1, `Far / sgrid fitted: ${far.share} of the view`);

  // A white model stands out from the background, shaded, not burnt out.
  await isolate(page, ['White']);
  await flyTo(page, 'White');
  await screenshot(page, 'layout-white');
  const white = await measure(page);
  assert.ok(white.share > 0.1, `the white square covers ${white.share} of the view`);
  assert.ok(white.brightness > 150 && white.brightness < 250, `the white square's brightness ${white.brightness}`);

  // A new exaggeration fits the view again: the wall, ten times higher, stays whole in it.
  await showAll(page);
  await page.click('#fit');
  await settled(page);
  const before = await measure(page, colours.get('Wall'));
  await page.$eval('#exaggeration', (input) => {
    input.value = '10';
    input.dispatchEvent(new Event('input'));
  });
  await settled(page);
  await screenshot(page, 'layout-exaggerated');
  const after = await measure(page, colours.get('Wall'));
  const all = await measure(page);
  const [width, height] = all.size;
  const [left, top, right, bottom] = all.box;
  assert.ok(left > 2 && top > 2 && right < width - 3 && bottom < height - 3, `cut at the edges: ${all.box} of ${all.size}`);
  const aspect = ({ box }) => (box[3] - box[1] + 1) / (box[2] - box[0] + 1);
  assert.ok(aspect(after) > 3 * aspect(before), `the wall from ${before.box} to ${after.box}`);

  // Opened as a file: a message says how to open it, instead of loading for ever.
  const file = await browser.newPage();
  await file.goto(`file://${path.join(endpoint, 'preview/index.html')}`);
  await state(file);
  assert.equal(await file.textContent('#progress-text'), 'Opened as a file: nothing to show');
  const messages = await file.$$eval('#messages li', (items) => items.map((i) => i.textContent));
  assert.deepEqual(messages, [
    'This page loads the endpoint over HTTP, so open it through a web server (--start-server serves it), not as a file.',
  ]);
}

// --- the phone case ---------------------------------------------------------------------------

// The element's box in CSS pixels, null when it is not displayed or is hidden.
function shownBox(page, selector) {
  return page.$eval(selector, (element) => {
    const style = getComputedStyle(element);
    const { left, top, right, bottom } = element.getBoundingClientRect();
    if (style.display === 'none' || style.visibility === 'hidden' || right <= left) return null;
    return { left, top, right, bottom };
  });
}

// A gesture of one or two fingers, each from its start to its end in CSS pixels, in ten steps.
async function touch(page, fingers) {
  const session = await page.context().newCDPSession(page);
  const at = (t) =>
    fingers.map(([from, to], id) => ({ x: from[0] + t * (to[0] - from[0]), y: from[1] + t * (to[1] - from[1]), id }));
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
  for (let step = 1; step <= 10; ++step) {
    await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(step / 10) });
  }
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await session.detach();
  await settled(page);
}

// Decodes the QR code of an image with zbarimg; null when zbarimg is not installed.
function decodeQr(file) {
  const run = spawnSync('zbarimg', ['--quiet', '--raw', file], { encoding: 'utf8' });
  if (run.error && run.error.code === 'ENOENT') return null;
  assert.equal(run.status, 0, `zbarimg ${file}: ${run.stderr}`);
  return run.stdout.trim();
}

// Opens the QR code, decodes it from a screenshot and checks it names the page's address, and
// that the page says a phone cannot reach 127.0.0.1.
async function checkQr(page, name) {
  await page.click('#share-button');
  const qr = await shownBox(page, '#qr');
  const viewport = page.viewportSize();
  assert.ok(qr && qr.left >= 0 && qr.top >= 0 && qr.right <= viewport.width && qr.bottom <= viewport.height, `${name}: QR code at ${JSON.stringify(qr)}`);
  assert.equal(await page.textContent('#share-address'), page.url());
  assert.equal(
    await page.textContent('#share-note'),
    "A phone cannot reach 127.0.0.1, this computer's name for itself: " +
      'on the phone, open the address vantor printed (--start-server) instead.',
  );
  await screenshot(page, `${name}-qr`);
  const image = path.join(work, `${name}-qr.png`);
  await page.locator('#qr').screenshot({ path: image });
  const decoded = decodeQr(image);
  if (decoded === null) console.log(`SKIPPED (QR decode): zbarimg is not installed (Debian package zbar-tools)`);
  else assert.equal(decoded, page.url(), `${name}: the QR code`);
  await page.click('#share-button');
  assert.equal(await shownBox(page, '#share'), null);
}

// On a phone's screen with touch: the view fills the screen, the layer list opens from its button
// and closes again, controls and text fit, one finger orbits, two pan, a pinch zooms, and the QR
// code reads back. On a desktop's screen the list stays beside the view, and the QR code too.
async function checkPhone(browser, url, endpoint) {
  const features = featureCount(endpoint);
  const phone = { width: 390, height: 844 };
  const page = await openClean(browser, url, features, 'ios', phone, {
    isMobile: true,
    hasTouch: true,
    deviceScaleFactor: 2,
    reducedMotion: 'reduce',
  });
  assert.deepEqual(await shownBox(page, '#canvas'), { left: 0, top: 0, right: phone.width, bottom: phone.height });
  assert.equal(await shownBox(page, '#panel'), null, 'the layer list shows before its button is tapped');
  // Every control lies on the screen, buttons big enough for a finger, text at 16 px.
  for (const selector of ['#layers-button', '#fit', '#share-button', '#exaggeration']) {
    const box = await shownBox(page, selector);
    assert.ok(box && box.left >= 0 && box.top >= 0 && box.right <= phone.width && box.bottom <= phone.height, `${selector} at ${JSON.stringify(box)}`);
    if (selector !== '#exaggeration') assert.ok(box.bottom - box.top >= 40, `${selector} is ${box.bottom - box.top} px high`);
  }
  assert.equal(await page.$eval('body', (body) => getComputedStyle(body).fontSize), '16px');
  await screenshot(page, 'phone');
  // Fit all frames the models across the narrow width too.
  const fitted = await measure(page);
  const [width, height] = fitted.size;
  assert.ok(fitted.box[0] > 0 && fitted.box[2] < width - 1, `Fit all cut the models at the sides: ${fitted.box} of ${width}x${height}`);

  await page.tap('#layers-button');
  const panel = await shownBox(page, '#panel');
  assert.ok(panel && panel.left === 0 && panel.right <= phone.width, `the layer list at ${JSON.stringify(panel)}`);
  assert.equal(await page.getAttribute('#layers-button', 'aria-expanded'), 'true');
  assert.ok(await page.isVisible('#tree li.feature .name >> text="White"'));
  await screenshot(page, 'phone-layers');
  // Flying to a feature closes the list, so that the flight shows.
  await page.tap('#tree li.feature .name >> text="White"');
  assert.equal(await shownBox(page, '#panel'), null, 'the layer list stays over the flight');
  await settled(page);
  await page.tap('#fit');
  await settled(page);

  // One finger orbits: the view changes, the models stay in it.
  const before = await measure(page);
  const centre = [phone.width / 2, phone.height / 2];
  await touch(page, [[centre, [centre[0] + 80, centre[1] + 40]]]);
  const orbited = await measure(page);
  assert.notDeepEqual(orbited.box, before.box, 'one finger did not orbit');
  assert.ok(orbited.share > 0.02, `after the orbit ${orbited.share} of the view`);
  // Two fingers moving together pan: the models follow them (by less than the fingers moved in
  // this emulation, hence the loose bound).
  const offset = (dx, dy) => ([x, y]) => [x + dx, y + dy];
  const pair = [[centre[0] - 50, centre[1]], [centre[0] + 50, centre[1]]];
  await touch(page, pair.map((p) => [p, offset(60, 0)(p)]));
  const panned = await measure(page);
  const shift = (panned.box[0] + panned.box[2] - orbited.box[0] - orbited.box[2]) / 2;
  assert.ok(shift > 20, `two fingers 60 px (120 device pixels) right moved the models ${shift} device pixels`);
  // Fingers closing in zoom out, spreading apart zoom in again: the models cover less of the
  // view, then more (zoomed out first, so that none is cut at the edges).
  const wide = [offset(-80, 0)(pair[0]), offset(80, 0)(pair[1])];
  await touch(page, [[wide[0], pair[0]], [wide[1], pair[1]]]);
  const pinched = await measure(page);
  assert.ok(pinched.share < panned.share / 2, `the pinch took the models from ${panned.share} to ${pinched.share} of the view`);
  await touch(page, [[pair[0], wide[0]], [pair[1], wide[1]]]);
  const spread = await measure(page);
  assert.ok(spread.share > 1.5 * pinched.share, `spreading took the models from ${pinched.share} to ${spread.share} of the view`);
  await screenshot(page, 'phone-gestures');

  await checkQr(page, 'phone');

  // On a desktop's screen: the list beside the view, no Layers button, the QR code in a corner.
  const desktop = await openClean(browser, url, features, 'ios', { width: 1280, height: 800 });
  const list = await shownBox(desktop, '#panel');
  const view = await shownBox(desktop, '#canvas');
  assert.deepEqual(list && [list.left, list.top, list.right, list.bottom], [0, 0, 340, 800]);
  assert.deepEqual(view && [view.left, view.top, view.right, view.bottom], [340, 0, 1280, 800]);
  assert.equal(await shownBox(desktop, '#layers-button'), null);
  assert.equal(await shownBox(desktop, '#panel-close'), null);
  await screenshot(desktop, 'desktop');
  await checkQr(desktop, 'desktop');
}

// The corpus in both views: each probe model is drawn in its description's colour in both, at
// the same place of the screen (the camera stays when the view switches); the files' own
// materials on request.
async function checkBothViews(browser, url, endpoint) {
  const colours = descriptionColours(endpoint);
  const page = await openClean(browser, url, featureCount(endpoint), 'ios');
  assert.equal(await page.getAttribute('body', 'data-colours'), 'description');
  // A GOCAD fault whose MTL is grey, an OBJ model whose MTL is green, a surface of many parts.
  const probes = ['PNRA-DVVZ-WDVV-West_Davies_Valley_set1-CFM4', 'red_wall', 'S342'];
  for (const name of probes) {
    await isolate(page, [name]);
    await flyTo(page, name);
    const shown = {};
    for (const platform of ['ios', 'android']) {
      if (platform === 'android') await switchTo(page, 'android');
      shown[platform] = await measure(page, colours.get(name));
      assert.ok(shown[platform].share > 0.005, `${name} on ${platform}: ${shown[platform].share} in ${colours.get(name)}`);
    }
    // The same box on the screen, within a few pixels: the same frame, not mirrored.
    const drift = shown.ios.box.map((v, i) => Math.abs(v - shown.android.box[i]));
    console.log(`corpus-both: ${name} at ${shown.ios.box} (iOS), ${shown.android.box} (Android)`);
    assert.ok(Math.max(...drift) <= 4, `${name}: iOS ${shown.ios.box}, Android ${shown.android.box}`);
    await screenshot(page, `corpus-both-${name}-android`);
    if (name === probes[0]) {
      // The files' materials: this fault's MTL is grey, so its description's gold is gone.
      await page.check('#colours input[value="files"]');
      assert.equal(await page.getAttribute('body', 'data-colours'), 'files');
      const files = await measure(page, colours.get(name));
      assert.ok(files.share < shown.android.share / 10, `${name} in its MTL colour: ${files.share}`);
      assert.ok((await measure(page)).share > 0.005, `${name} vanished with its files' colours`);
      await page.check('#colours input[value="description"]');
    }
    await switchTo(page, 'ios');
  }
}

// The pixels of an 8-bit RGB PNG, as vantor writes its ramp images: { width, height, rgb(x, y) }.
function readPng(file) {
  const bytes = fs.readFileSync(file);
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG', file);
  let width = 0;
  let height = 0;
  const data = [];
  for (let at = 8; at < bytes.length; ) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.deepEqual([body[8], body[9], body[12]], [8, 2, 0], `${file}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  // Undo each row's filter (none, sub, up, average, Paeth) against the row above.
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * 3;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= 3 ? pixels[y * stride + i - 3] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= 3 && y > 0 ? pixels[(y - 1) * stride + i - 3] : 0;
      const p = a + b - c;
      const paeth =
        Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c)
          ? a
          : Math.abs(p - b) <= Math.abs(p - c)
            ? b
            : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      assert.notEqual(predicted, undefined, `${file}: filter ${filter}`);
      pixels[y * stride + i] = (row[i] + predicted) & 0xff;
    }
  }
  const rgb = (x, y) => [...pixels.subarray(y * stride + x * 3, y * stride + x * 3 + 3)];
  return { width, height, rgb };
}

// The colours of a ramp image's lowest row (the ramp; the upper half is the no-data grey).
const rampRow = (png) => Array.from({ length: png.width }, (_, x) => png.rgb(x, png.height - 1));

function readLegends(endpoint) {
  return JSON.parse(fs.readFileSync(path.join(endpoint, 'preview/legends.json'), 'utf8'));
}

const featureRow = (folder) => `#tree li.feature[data-id="${folder}"]`;
const imagePath = (endpoint, folder, image) => path.join(endpoint, 'featurefiles/0', String(folder), image);
const cssRgb = ([r, g, b]) => `rgb(${r}, ${g}, ${b})`;
const hexRgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// Per group of colours, the share of the canvas drawn in one of them, as lit: a pixel counts when
// it is the colour scaled by some brightness, within a few levels.
function colourShares(page, groups) {
  return page.evaluate((groups) => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    const lit = (p, c) => {
      const k = (p[0] * c[0] + p[1] * c[1] + p[2] * c[2]) / Math.max(c[0] * c[0] + c[1] * c[1] + c[2] * c[2], 1);
      return k > 0.5 && k < 1.4 && c.every((v, i) => Math.abs(p[i] - k * v) <= 16);
    };
    const shares = {};
    for (const [name, colours] of Object.entries(groups)) {
      let count = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        const p = [pixels[i], pixels[i + 1], pixels[i + 2]];
        if (colours.some((c) => lit(p, c))) ++count;
      }
      shares[name] = count / (pixels.length / 4);
    }
    return shares;
  }, groups);
}

async function screenshot(page, name) {
  const folder = process.env.VANTOR_SCREENSHOT_DIR;
  if (!folder) return;
  fs.mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: path.join(folder, `${name}.png`) });
}

// Both views show vantor's ramps on the models, and the list shows a legend for each coloured
// feature, drawn from the same images.
async function checkColoured(browser, url, endpoint) {
  const legends = readLegends(endpoint);
  const folders = {};
  for (const [folder, legend] of Object.entries(legends)) folders[legend.property] = folder;
  assert.deepEqual(Object.keys(folders).sort(), ['porosity', 'unit']);
  const porosityPng = readPng(imagePath(endpoint, folders.porosity, legends[folders.porosity].image));
  const unitsImage = legends[folders.unit].image;
  const unitsPng = readPng(imagePath(endpoint, folders.unit, unitsImage));

  const features = featureCount(endpoint);
  const desktop = { viewport: { width: 1280, height: 800 } };
  const page = await openClean(browser, url, features, 'ios', desktop.viewport);

  // The continuous legend: name, unit, the range the file's clips set and the bar with exactly
  // the colours of the model's image, low to high (viridis, the default map).
  const porosity = featureRow(folders.porosity);
  assert.equal(await page.textContent(`${porosity} .legend-title`), 'porosity (%)');
  assert.equal(await page.getAttribute(`${porosity} .legend-title`, 'title'), 'colour map viridis');
  assert.equal(await page.textContent(`${porosity} .legend .low`), '0.02');
  assert.equal(await page.textContent(`${porosity} .legend .high`), '0.31');
  await page.waitForSelector(`${porosity} canvas.ramp[data-state="drawn"]`, { timeout: 10_000 });
  const bar = await page.$eval(`${porosity} canvas.ramp`, (ramp) => {
    const data = ramp.getContext('2d').getImageData(0, 0, ramp.width, 1).data;
    return Array.from({ length: ramp.width }, (_, x) => [...data.slice(4 * x, 4 * x + 3)]);
  });
  assert.equal(porosityPng.width, 256);
  assert.deepEqual(bar, rampRow(porosityPng));
  assert.deepEqual([bar[0], bar[255]], [[68, 1, 84], [253, 231, 37]]);

  // The categorical legend: a swatch and a value per category in the image's colours, no bar.
  const units = featureRow(folders.unit);
  assert.equal(await page.textContent(`${units} .legend-title`), 'unit');
  const categories = await page.$$eval(`${units} .legend .categories li`, (items) =>
    items.map((item) => [item.textContent, getComputedStyle(item.querySelector('.swatch')).backgroundColor]),
  );
  const unitsRamp = rampRow(unitsPng);
  assert.deepEqual(
    categories,
    ['1', '2', '5'].map((value, i) => [value, cssRgb(unitsRamp[4 * i + 1])]),
  );
  assert.deepEqual(
    legends[folders.unit].categories.map((category) => hexRgb(category.color)),
    [0, 1, 2].map((i) => unitsRamp[4 * i + 1]),
  );
  assert.equal(await page.$(`${units} canvas.ramp`), null);

  // The swatch beside a coloured feature's name shows its image, not the one colour of the
  // description.
  for (const [row, folder] of [[porosity, folders.porosity], [units, folders.unit]]) {
    const swatch = await page.$eval(`${row} > .row .swatch`, (s) => getComputedStyle(s).backgroundImage);
    assert.match(swatch, new RegExp(`/featurefiles/0/${folder}/${legends[folder].image.replace('.', '\\.')}"\\)$`));
  }

  // The colours of the ramp's two ends (its first and last tenth) and of each category.
  const groups = {
    low: rampRow(porosityPng).slice(0, 26),
    high: rampRow(porosityPng).slice(-26),
    ...Object.fromEntries([0, 1, 2].map((i) => [`category ${i}`, [unitsRamp[4 * i + 1]]])),
  };
  for (const platform of ['ios', 'android']) {
    if (platform === 'android') {
      await page.check('#platforms input[value="android"]');
      await page.waitForSelector('body[data-platform="android"][data-state="done"]');
      const shown = await state(page);
      assert.equal(shown.failed, '0');
      assert.equal(shown.shown, String(features));
    }
    // Each model carries its image as the material's map, so the ramp's ends and every category
    // are drawn in their colours.
    assert.equal(await page.getAttribute(porosity, 'data-map'), '256x8', platform);
    assert.equal(await page.getAttribute(units, 'data-map'), `${unitsPng.width}x${unitsPng.height}`, platform);
    assert.equal(unitsPng.width, 12);
    await screenshot(page, `coloured-${platform}`);
    const shares = await colourShares(page, groups);
    for (const [group, share] of Object.entries(shares)) assert.ok(share > 0.001, `${platform}: ${group} ${share}`);
  }

  // Without legends.json the models still show, and no legend.
  fs.rmSync(path.join(endpoint, 'preview/legends.json'));
  const plain = await browser.newPage(desktop);
  await plain.goto(url);
  const shown = await state(plain);
  assert.equal(shown.loaded, String(features));
  assert.equal(shown.failed, '0');
  assert.equal(await plain.$$eval('.legend', (found) => found.length), 0);
  assert.equal(await plain.$$eval('#messages li', (items) => items.length), 0);

  // An image that does not load is named, in both views; the model still shows.
  fs.rmSync(imagePath(endpoint, folders.unit, unitsImage));
  for (const platform of ['ios', 'android']) {
    const broken = await browser.newPage(desktop);
    await broken.goto(`${url}?platform=${platform}`);
    const result = await state(broken);
    assert.equal(result.loaded, String(features));
    assert.equal(result.failed, '1');
    const messages = await broken.$$eval('#messages li', (items) => items.map((i) => i.textContent));
    assert.deepEqual(messages, [`Units (featurefiles/0/${folders.unit}): ${unitsImage}: the image did not load`]);
  }
}

// The corpus coloured by whatever each object paints with: every legend shows beside its feature
// and every coloured model carries its image in the chosen platform's view.
async function checkCorpusColoured(browser, url, endpoint) {
  const legends = readLegends(endpoint);
  const files = JSON.parse(fs.readFileSync(path.join(endpoint, 'preview/files.json'), 'utf8'));
  const images = new Map();
  files.featurefiles.forEach((names, folder) => {
    const image = names.find((name) => name.endsWith('.png'));
    if (image) images.set(String(folder), image);
  });
  // A legend for exactly the folders with an image, naming that image.
  assert.deepEqual(Object.keys(legends).sort(), [...images.keys()].sort());
  for (const [folder, legend] of Object.entries(legends)) assert.equal(legend.image, images.get(folder), folder);
  assert.ok(images.size > 10, `only ${images.size} coloured features`);

  const features = featureCount(endpoint);
  const page = await openClean(browser, url, features, chosen.target, { width: 1280, height: 800 });
  const shown = await page.$$eval('#tree li.feature', (rows) =>
    rows.map((row) => ({
      folder: row.dataset.id,
      title: row.querySelector(':scope > .legend .legend-title')?.textContent ?? null,
      noData: row.querySelector(':scope > .legend .no-data')?.textContent ?? null,
      swatch: getComputedStyle(row.querySelector(':scope > .row .swatch')).backgroundImage,
      map: row.dataset.map ?? null,
    })),
  );
  assert.equal(shown.length, features);
  for (const { folder, title, noData, swatch, map } of shown) {
    const legend = legends[folder];
    if (!legend) {
      assert.equal(title, null, `folder ${folder} has no legend`);
      continue;
    }
    assert.equal(title, legend.unit ? `${legend.property} (${legend.unit})` : legend.property, folder);
    // A property without any value is drawn in the no-data grey: no range, no ramp in the swatch.
    assert.equal(noData, legend.noData ? 'no data' : null, folder);
    assert.equal(swatch.includes(`/featurefiles/0/${folder}/`), !legend.noData, `folder ${folder}: ${swatch}`);
    const png = readPng(imagePath(endpoint, folder, legend.image));
    assert.equal(map, `${png.width}x${png.height}`, `folder ${folder}: the model's map`);
  }
  if (!process.env.VANTOR_SCREENSHOT_DIR) return;
  await screenshot(page, testCase);
  // Close up, each alone: voxets (one with sections), the SGrid and a surface.
  for (const name of ['test2', 'Box', 'testsg', 'H1']) {
    const id = await page.$$eval(
      '#tree li.feature',
      (rows, name) => rows.find((row) => row.querySelector('.name').textContent === name)?.dataset.id,
      name,
    );
    if (id === undefined) continue;
    await page.$$eval(
      'input[data-feature]',
      (boxes, id) => {
        for (const box of boxes) {
          box.checked = box.dataset.feature === id;
          box.dispatchEvent(new Event('change'));
        }
      },
      id,
    );
    await page.click(`${featureRow(id)} .name`);
    await settled(page);
    await screenshot(page, `${testCase}-${name}`);
  }
  // The whole list, legends and all, in one picture.
  const height = await page.$eval('#panel', (panel) => panel.scrollHeight);
  await page.setViewportSize({ width: 1280, height: Math.min(height, 16_000) });
  await settled(page);
  await screenshot(page, `${testCase}-list`);
}

// Resolves once the view shows something and stops changing (a flight to a feature has ended;
// on its way the view may be empty). With `mayBeEmpty`, once it stops changing.
async function settled(page, mayBeEmpty = false) {
  await page.waitForFunction(
    (mayBeEmpty) => {
      const canvas = document.getElementById('canvas');
      const empty = document.createElement('canvas');
      empty.width = canvas.width;
      empty.height = canvas.height;
      const context = empty.getContext('2d');
      context.fillStyle = '#343c46';
      context.fillRect(0, 0, empty.width, empty.height);
      const view = canvas.toDataURL();
      const same = view === window.lastView && (mayBeEmpty || view !== empty.toDataURL());
      window.lastView = view;
      return same;
    },
    mayBeEmpty,
    { polling: 250, timeout: 20_000 },
  );
}

async function main() {
  const endpoint = convert();
  const features = featureCount(endpoint);
  assert.ok(features > 0);
  const url = `${await serve(endpoint)}/preview/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: [
      '--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ],
  });
  cleanups.push(() => browser.close());

  if (testCase === 'coloured') {
    await checkColoured(browser, url, endpoint);
    return;
  }
  if (testCase.startsWith('corpus-coloured')) {
    await checkCorpusColoured(browser, url, endpoint);
    return;
  }
  if (testCase === 'layout') {
    await checkLayout(browser, url, endpoint);
    return;
  }
  if (testCase === 'phone') {
    await checkPhone(browser, url, endpoint);
    return;
  }
  if (testCase === 'corpus-both') {
    await checkBothViews(browser, url, endpoint);
    return;
  }

  if (testCase === 'examples-both') {
    // Both formats offered; each one loads on its own.
    const page = await openClean(browser, url, features);
    assert.deepEqual(await platformsOffered(page), ['ios', 'android']);
    await page.check('#platforms input[value="android"]');
    await page.waitForSelector('body[data-platform="android"][data-state="done"]');
    const shown = await state(page);
    assert.equal(shown.loaded, String(features));
    assert.equal(shown.failed, '0');
    assert.equal(shown.shown, String(features), 'the iOS models must hide');
    assert.ok((await drawnShare(page)) > 0.01, 'the canvas is blank');
    return;
  }

  const page = await openClean(browser, url, features, chosen.target);
  assert.deepEqual(await platformsOffered(page), [chosen.target]);
  if (testCase === 'corpus-android') {
    // A point set's 20 points, each several pixels wide, not one.
    await isolate(page, ['test_vset']);
    await flyTo(page, 'test_vset');
    const points = await measure(page, descriptionColours(endpoint).get('test_vset'));
    assert.ok(points.count >= 20 * 9, `20 points cover ${points.count} pixels`);
  }
  if (testCase !== 'examples-ios') return;

  // A layer's check box hides its features, and with every layer off nothing is drawn.
  const before = await drawnShare(page);
  await page.uncheck('input[data-layer="Faults"]');
  assert.equal(await page.getAttribute('body', 'data-shown'), String(features - 2));
  const without = await drawnShare(page);
  assert.ok(without < before, `hiding Faults drew ${without} of the canvas, ${before} before`);
  await page.uncheck('input[data-layer="Horizons"]');
  assert.equal(await page.getAttribute('body', 'data-shown'), '0');
  assert.equal(await drawnShare(page), 0, 'hidden layers are still drawn');

  // A file that fails to load is named on the page; the other features still show.
  const files = JSON.parse(fs.readFileSync(path.join(endpoint, 'preview/files.json'), 'utf8'));
  const top = files.featurefiles.findIndex((names) => names.includes('Top.usda'));
  fs.rmSync(path.join(endpoint, `featurefiles/0/${top}/Top.usda`));
  const broken = await browser.newPage();
  await broken.goto(url);
  const shown = await state(broken);
  assert.equal(shown.loaded, String(features - 1));
  assert.equal(shown.failed, '1');
  const messages = await broken.$$eval('#messages li', (items) => items.map((i) => i.textContent));
  assert.equal(messages.length, 1);
  assert.match(messages[0], new RegExp(`^Top \\(featurefiles/0/${top}\\): Top\\.usda: 404`));
}

try {
  await main();
  console.log(`${testCase}: passed`);
} catch (error) {
  console.error(error);
  process.exitCode = 1;
} finally {
  for (const cleanup of cleanups.reverse()) await cleanup();
}
