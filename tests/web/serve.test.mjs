// The page's own server (serve.py, next to the page): the stored
// compressed copies go to browsers that take them, everything else as it
// is, and nothing outside the page's folder. Then the page in Chromium
// through it: the module arrives compressed and the show runs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync, mkdirSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { launchChromium, openPage, pageFolder, startServer } from './harness.mjs';

// One request; resolves to { status, headers, body }.
function fetchRaw(url, { method = 'GET', headers = {} } = {}) {
  return new Promise((resolve, reject) => {
    const req = request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

let server, outside;
before(async () => {
  // A folder of its own with a link that leads out of it.
  outside = mkdtempSync(join(tmpdir(), 'kv-serve-'));
  writeFileSync(join(outside, 'secret.txt'), 'not for the page');
  server = await startServer(pageFolder);
});
after(async () => {
  await server?.stop();
  rmSync(outside, { recursive: true, force: true });
});

const file = (name) => readFileSync(join(pageFolder, name));
const unpack = { br: brotliDecompressSync, gzip: gunzipSync, undefined: (bytes) => bytes };

const cases = [
  { path: '/', accept: 'gzip, deflate, br', encoding: 'br', type: 'text/html; charset=utf-8', same: 'index.html' },
  { path: '/kestrano-vexa.wasm', accept: 'gzip, deflate', encoding: 'gzip', type: 'application/wasm', same: 'kestrano-vexa.wasm' },
  { path: '/kestrano-vexa.wasm', accept: 'br;q=0, gzip', encoding: 'gzip', type: 'application/wasm', same: 'kestrano-vexa.wasm' },
  { path: '/kestrano-vexa.wasm', accept: null, encoding: undefined, type: 'application/wasm', same: 'kestrano-vexa.wasm' },
  { path: '/kestrano-vexa.js?x=1', accept: 'br', encoding: 'br', type: 'text/javascript; charset=utf-8', same: 'kestrano-vexa.js' },
  { path: '/manifest.webmanifest', accept: 'br', encoding: 'br', type: 'application/manifest+json', same: 'manifest.webmanifest' },
  // No stored copy: as it is.
  { path: '/title.png', accept: 'br, gzip', encoding: undefined, type: 'image/png', same: 'title.png' },
];
for (const { path, accept, encoding, type, same } of cases) {
  test(`GET ${path} taking ${accept ?? 'nothing compressed'}: ${encoding ?? 'as it is'}`, async () => {
    const answer = await fetchRaw(server.url.slice(0, -1) + path, { headers: accept ? { 'Accept-Encoding': accept } : {} });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-encoding'], encoding);
    assert.equal(answer.headers['content-type'], type);
    assert.equal(answer.headers.vary, 'Accept-Encoding');
    assert.equal(Number(answer.headers['content-length']), answer.body.length);
    assert.ok(unpack[encoding](answer.body).equals(file(same)), 'the body is not the file');
    if (encoding) assert.ok(answer.body.length < file(same).length, 'the compressed copy is no smaller');
  });
}

test('HEAD answers with the headers alone', async () => {
  const answer = await fetchRaw(`${server.url}kestrano-vexa.wasm`, { method: 'HEAD', headers: { 'Accept-Encoding': 'br' } });
  assert.equal(answer.status, 200);
  assert.equal(Number(answer.headers['content-length']), file('kestrano-vexa.wasm.br').length);
  assert.equal(answer.body.length, 0);
});

test('an unchanged file is answered with 304', async () => {
  const first = await fetchRaw(`${server.url}page.js`);
  const again = await fetchRaw(`${server.url}page.js`, { headers: { 'If-Modified-Since': first.headers['last-modified'] } });
  assert.equal(again.status, 304);
  assert.equal(again.body.length, 0);
});

test('nothing outside the page\'s folder, no listing, no odd names', async () => {
  mkdirSync(join(outside, 'page'));
  writeFileSync(join(outside, 'page', 'index.html'), '<p>page</p>');
  symlinkSync(join(outside, 'secret.txt'), join(outside, 'page', 'linked.txt'));
  const own = await startServer(join(outside, 'page'));
  try {
    for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/linked.txt', '/index.html%00.png',
                        '/nothing/', '/%ff', '/\\..\\secret.txt']) {
      const answer = await fetchRaw(own.url.slice(0, -1) + path);
      assert.equal(answer.status, 404, `${path} gave ${answer.status}`);
      assert.ok(!answer.body.toString().includes('not for the page'), `${path} gave the file outside`);
    }
    assert.equal((await fetchRaw(own.url)).body.toString(), '<p>page</p>');
  } finally {
    await own.stop();
  }
});

test('the page through it: the module arrives compressed and the show runs', async () => {
  const browser = await launchChromium();
  try {
    // The service worker would answer from its cache what the network sent once.
    const page = await openPage(browser, 'about:blank', '', { width: 640, height: 480, ready: false,
                                                             options: { serviceWorkers: 'block' } });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Network.enable');
    const sizes = {};
    cdp.on('Network.responseReceived', (e) => { sizes[e.requestId] = { url: e.response.url, encoding: e.response.headers['Content-Encoding'] }; });
    cdp.on('Network.loadingFinished', (e) => { if (sizes[e.requestId]) sizes[e.requestId].bytes = e.encodedDataLength; });
    await page.goto(`${server.url}?seed=3`);
    await page.waitForFunction(() => kestranoVexa.stepCount() > 0);
    const wasm = Object.values(sizes).find((s) => s.url.endsWith('/kestrano-vexa.wasm'));
    assert.equal(wasm?.encoding, 'br');
    assert.ok(wasm.bytes < file('kestrano-vexa.wasm.br').length + 1000, `${wasm.bytes} bytes came for the module`);
    await page.context().close();
  } finally {
    await browser.close();
  }
});
