// The preview page in a real browser: converts a model folder with --preview, serves the output
// with python3's http.server on 127.0.0.1, opens the page in headless Chromium (WebGL through
// SwiftShader) and checks what it shows.
//
//   node browser_test.mjs <vantor> <case>
//
// Cases: examples-ios, examples-android, examples-both (examples/), corpus-ios, corpus-android
// (the shared corpus). Exits 0 when the checks pass, 1 when one fails; prints a line starting
// with "SKIPPED (browser test):" and exits 0 when Chromium, playwright-core or the corpus is
// missing (ctest reports the test as skipped).
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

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
async function openClean(browser, url, expectedFeatures, platform) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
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
