// The preview page in a real browser: converts a model folder with --preview, serves the output
// with python3's http.server on 127.0.0.1, opens the page in headless Chromium (WebGL through
// SwiftShader) and checks what it shows.
//
//   node browser_test.mjs <vantor> <case>
//
// Cases: examples-ios, examples-android, examples-both (examples/), corpus-ios, corpus-android
// (the shared corpus), coloured (two surfaces whose models the test textures with colour ramps,
// with their legends.json). Exits 0 when the checks pass, 1 when one fails; prints a line
// starting with "SKIPPED (browser test):" and exits 0 when Chromium, playwright-core or the
// corpus is missing (ctest reports the test as skipped). With VANTOR_SCREENSHOT_DIR set, the
// coloured case saves its screenshots there.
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

const cases = {
  'examples-ios': { input: path.join(repo, 'examples'), target: 'ios' },
  'examples-android': { input: path.join(repo, 'examples'), target: 'android' },
  'examples-both': { input: path.join(repo, 'examples'), target: 'both' },
  'corpus-ios': { input: 'corpus', target: 'ios' },
  'corpus-android': { input: 'corpus', target: 'android' },
  coloured: { input: 'fixture', target: 'both' },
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

// Converts the case's input; the corpus holds kinds a platform has no form for, so its runs
// skip those (exit status 1 with "Skipped" lines) and convert the rest.
function convert() {
  const output = path.join(work, 'endpoint');
  const args = ['-i', chosen.input, '-o', output, '--preview', '--target-platform', chosen.target];
  const corpus = testCase.startsWith('corpus');
  if (corpus) args.push('--keep-going', '--all-gocad-extensions');
  const run = spawnSync(vantor, args, { encoding: 'utf8' });
  const ok = run.status === 0 || (corpus && run.status === 1 && /^Skipped \d+ of \d+ objects$/m.test(run.stderr));
  assert.ok(ok, `vantor ${args.join(' ')} ended with ${run.status}:\n${run.stdout}${run.stderr}`);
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
        Math.abs(pixels[i] - 0xf4) + Math.abs(pixels[i + 1] - 0xf5) + Math.abs(pixels[i + 2] - 0xf7);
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
async function openClean(browser, url, expectedFeatures, platform, viewport = { width: 1000, height: 700 }) {
  const page = await browser.newPage({ viewport });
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

// --- the coloured case ----------------------------------------------------------------------

// Two flat squares: Porosity, coloured over a continuous ramp, and Units, by categories.
function colouredInput() {
  const input = path.join(work, 'input');
  fs.mkdirSync(path.join(input, 'Coloured'), { recursive: true });
  for (const name of ['Porosity', 'Units']) {
    fs.writeFileSync(
      path.join(input, 'Coloured', `${name}.ts`),
      `GOCAD TSurf 1\nHEADER {\nname:${name}\n}\nTFACE\nVRTX 1 0 0 0\nVRTX 2 1 0 0\nVRTX 3 1 1 0\n` +
        'VRTX 4 0 1 0\nTRGL 1 2 3\nTRGL 1 3 4\nEND\n',
    );
  }
  return input;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// An 8-bit RGB PNG of a ramp image: 8 rows, the upper four grey (no data), the lower four the
// given colours, one texel each.
function rampPng(colours) {
  const width = colours.length;
  const rows = [];
  for (let y = 0; y < 8; ++y) {
    const row = [0]; // no filter
    for (const colour of colours) row.push(...(y < 4 ? [128, 128, 128] : colour));
    rows.push(...row);
  }
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(8, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8 bits, RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.from(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A unit square in the phone formats' frame (y up) from x = `x`, as two triangles, with its
// texture coordinates: per vertex, or per face (the palette `st`, one entry per triangle in
// `faceSt`).
function square(x) {
  return {
    points: [[x, 0, 0], [x + 1, 0, 0], [x + 1, 0, -1], [x, 0, -1]],
    triangles: [[0, 1, 2], [0, 2, 3]],
  };
}

function texturedUsda(x, image, texture) {
  const shape = square(x);
  const list = (items) => `[${items.join(', ')}]`;
  const st = list(texture.st.map(([u, v]) => `(${u}, ${v})`));
  const primvar = texture.faceSt
    ? `texCoord2f[] primvars:st = ${st} (\n                interpolation = "faceVarying"\n            )\n` +
      `            int[] primvars:st:indices = ${list(texture.faceSt.flatMap((i) => [i, i, i]))}`
    : `texCoord2f[] primvars:st = ${st} (\n                interpolation = "vertex"\n            )`;
  const material = '</mesh/Materials/meshMaterial';
  return `#usda 1.0
(
    defaultPrim = "mesh"
    upAxis = "Y"
)

def Xform "mesh" (
    kind = "component"
)
{
    def Scope "Geom"
    {
        def Mesh "mesh"
        {
            float3[] extent = [(${x}, 0, -1), (${x + 1}, 0, 0)]
            int[] faceVertexCounts = [3, 3]
            int[] faceVertexIndices = ${list(shape.triangles.flat())}
            rel material:binding = ${material}>
            point3f[] points = ${list(shape.points.map((p) => `(${p.join(', ')})`))}
            ${primvar}
            uniform token subdivisionScheme = "none"
            uniform bool doubleSided = 1
        }
    }

    def Scope "Materials"
    {
        def Material "meshMaterial"
        {
            token outputs:surface.connect = ${material}/PBRShader.outputs:surface>

            def Shader "PBRShader"
            {
                uniform token info:id = "UsdPreviewSurface"
                color3f inputs:diffuseColor.connect = ${material}/ColourRamp.outputs:rgb>
                token outputs:surface
            }

            def Shader "ColourRamp"
            {
                uniform token info:id = "UsdUVTexture"
                asset inputs:file = @${image}@
                float2 inputs:st.connect = ${material}/StReader.outputs:result>
                token inputs:wrapS = "clamp"
                token inputs:wrapT = "clamp"
                float3 outputs:rgb
            }

            def Shader "StReader"
            {
                uniform token info:id = "UsdPrimvarReader_float2"
                string inputs:varname = "st"
                float2 outputs:result
            }
        }
    }
}
`;
}

function texturedObj(x, name, library, texture) {
  const shape = square(x);
  const lines = [`mtllib ${library}`, 'usemtl mtl', `o ${name}`];
  for (const p of shape.points) lines.push(`v ${p.join(' ')}`);
  for (const [u, v] of texture.st) lines.push(`vt ${u} ${v}`);
  shape.triangles.forEach((triangle, face) => {
    const vt = (corner) => (texture.faceSt ? texture.faceSt[face] : corner) + 1;
    lines.push(`f ${triangle.map((corner) => `${corner + 1}/${vt(corner)}`).join(' ')}`);
  });
  return `${lines.join('\n')}\n`;
}

const texturedMtl = (image) => `newmtl mtl\nKa 1 1 1\nKd 1 1 1\nKs 0.0 0.0 0.0\nd 1\nmap_Kd ${image}\n`;

// Red to blue; the categories green, yellow and cyan, none of them red or blue.
const kRamp = Array.from({ length: 256 }, (_, i) => [255 - i, 0, i]);
const kCategories = [
  { value: 1, color: '#1a9850' },
  { value: 2, color: '#ffd700' },
  { value: 5, color: '#00ced1' },
];
const hexRgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// Rewrites the converted squares as coloured models with their ramp images, as a coloured run
// writes them, adds the images to files.json and writes legends.json. Returns the folder numbers.
function textureEndpoint(endpoint) {
  const listPath = path.join(endpoint, 'preview/files.json');
  const list = JSON.parse(fs.readFileSync(listPath, 'utf8'));
  const legends = {};
  const folders = {};
  list.featurefiles.forEach((names, folder) => {
    const stem = names.find((n) => n.endsWith('.usda')).slice(0, -'.usda'.length);
    const image = `${stem}_3.png`;
    let texture;
    let colours;
    // Side by side, Porosity first.
    const x = stem === 'Porosity' ? 0 : 1.5;
    if (stem === 'Porosity') {
      // Low to high across the square, each at its texel's centre.
      texture = { st: [0, 1 / 3, 2 / 3, 1].map((t) => [(0.5 + 255 * t) / 256, 0.25]) };
      colours = kRamp;
      legends[folder] = { property: 'porosity', unit: '%', image, map: 'red-blue', low: 0.02, high: 0.31 };
    } else {
      // The first triangle of category 1, the second of category 5.
      const n = kCategories.length;
      texture = { st: [0, 2].map((i) => [(4 * i + 2) / (4 * n), 0.25]), faceSt: [0, 1] };
      colours = kCategories.flatMap((category) => Array(4).fill(hexRgb(category.color)));
      legends[folder] = { property: 'unit', unit: '', image, categories: kCategories };
    }
    folders[stem] = folder;
    const inFolder = (name) => path.join(endpoint, 'featurefiles/0', String(folder), name);
    const library = names.find((n) => n.endsWith('.mtl'));
    fs.writeFileSync(inFolder(`${stem}.usda`), texturedUsda(x, image, texture));
    fs.writeFileSync(inFolder(names.find((n) => n.endsWith('.obj'))), texturedObj(x, stem, library, texture));
    fs.writeFileSync(inFolder(library), texturedMtl(image));
    fs.writeFileSync(inFolder(image), rampPng(colours));
    names.push(image);
  });
  fs.writeFileSync(listPath, JSON.stringify(list));
  fs.writeFileSync(path.join(endpoint, 'preview/legends.json'), JSON.stringify(legends));
  return folders;
}

// The shares of the canvas drawn in mostly red, mostly blue and mostly green.
function hueShares(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    const shares = { red: 0, green: 0, blue: 0 };
    const over = (a, b, c) => a - Math.max(b, c) > 50;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (over(r, g, b)) ++shares.red;
      if (over(g, r, b)) ++shares.green;
      if (over(b, r, g)) ++shares.blue;
    }
    for (const key of Object.keys(shares)) shares[key] /= pixels.length / 4;
    return shares;
  });
}

async function screenshot(page, name) {
  const folder = process.env.VANTOR_SCREENSHOT_DIR;
  if (!folder) return;
  fs.mkdirSync(folder, { recursive: true });
  await page.screenshot({ path: path.join(folder, `${name}.png`) });
}

// Both views show the ramps on the models, and the list shows a legend for each coloured feature.
async function checkColoured(browser, url, endpoint) {
  const folders = textureEndpoint(endpoint);
  const features = featureCount(endpoint);
  const desktop = { viewport: { width: 1280, height: 800 } };
  const page = await openClean(browser, url, features, 'ios', desktop.viewport);
  const row = (stem) => `#tree li.feature[data-id="${folders[stem]}"]`;

  // The continuous legend: name, unit, range and the ramp drawn from the model's own image.
  const porosity = row('Porosity');
  assert.equal(await page.textContent(`${porosity} .legend-title`), 'porosity (%)');
  assert.equal(await page.textContent(`${porosity} .legend .low`), '0.02');
  assert.equal(await page.textContent(`${porosity} .legend .high`), '0.31');
  await page.waitForSelector(`${porosity} canvas.ramp[data-state="drawn"]`, { timeout: 10_000 });
  const ramp = await page.$eval(`${porosity} canvas.ramp`, (bar) => {
    const data = bar.getContext('2d').getImageData(0, 0, bar.width, bar.height).data;
    return { width: bar.width, first: [...data.slice(0, 3)], last: [...data.slice(-4, -1)] };
  });
  assert.deepEqual(ramp, { width: 256, first: [255, 0, 0], last: [0, 0, 255] });

  // The categorical legend: a swatch and a value per category, no bar.
  const units = row('Units');
  assert.equal(await page.textContent(`${units} .legend-title`), 'unit');
  const categories = await page.$$eval(`${units} .legend .categories li`, (items) =>
    items.map((item) => [item.textContent, getComputedStyle(item.querySelector('.swatch')).backgroundColor]),
  );
  assert.deepEqual(
    categories,
    kCategories.map((category) => [String(category.value), `rgb(${hexRgb(category.color).join(', ')})`]),
  );
  assert.equal(await page.$(`${units} canvas.ramp`), null);

  for (const platform of ['ios', 'android']) {
    if (platform === 'android') {
      await page.check('#platforms input[value="android"]');
      await page.waitForSelector('body[data-platform="android"][data-state="done"]');
      const shown = await state(page);
      assert.equal(shown.failed, '0');
      assert.equal(shown.shown, String(features));
    }
    // Each model carries its image as the material's map, so the ramp's ends and a category are
    // drawn in their colours.
    assert.equal(await page.getAttribute(porosity, 'data-map'), '256x8', platform);
    assert.equal(await page.getAttribute(units, 'data-map'), '12x8', platform);
    await screenshot(page, `coloured-${platform}`);
    const hues = await hueShares(page);
    for (const [hue, share] of Object.entries(hues)) assert.ok(share > 0.002, `${platform}: ${hue} ${share}`);
  }

  // Without legends.json the models still show, and no legend.
  fs.rmSync(path.join(endpoint, 'preview/legends.json'));
  const plain = await browser.newPage(desktop);
  await plain.goto(url);
  const shown = await state(plain);
  assert.equal(shown.loaded, String(features));
  assert.equal(shown.failed, '0');
  assert.equal(await plain.$$eval('.legend', (legends) => legends.length), 0);
  assert.equal(await plain.$$eval('#messages li', (items) => items.length), 0);

  // An image that does not load is named, in both views; the model still shows.
  fs.rmSync(path.join(endpoint, `featurefiles/0/${folders.Units}/Units_3.png`));
  for (const platform of ['ios', 'android']) {
    const broken = await browser.newPage(desktop);
    await broken.goto(`${url}?platform=${platform}`);
    const result = await state(broken);
    assert.equal(result.loaded, String(features));
    assert.equal(result.failed, '1');
    const messages = await broken.$$eval('#messages li', (items) => items.map((i) => i.textContent));
    assert.deepEqual(messages, [`Units (featurefiles/0/${folders.Units}): Units_3.png: the image did not load`]);
  }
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
