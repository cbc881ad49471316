// Finishes the built page folder (run by the build with Node.js, which
// Emscripten runs on anyway):
// - sw.js from web/sw.js, with the page's files and a cache name made from
//   their contents;
// - next to each file a server may send compressed, FILE.br (brotli) and
//   FILE.gz (gzip), for servers that send a stored compressed copy
//   (serve.py does). Both are the same bytes on every build.
//   node web/finish-page.mjs SW_TEMPLATE PAGE_FOLDER
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, writeFileSync, existsSync, unlinkSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

const [template, folder] = process.argv.slice(2);
if (!template || !folder) {
  console.error('usage: node finish-page.mjs SW_TEMPLATE PAGE_FOLDER');
  process.exit(2);
}

// Writes only what changed, so that nothing is rebuilt for nothing.
function writeIfChanged(path, bytes) {
  if (existsSync(path) && readFileSync(path).equals(bytes)) return;
  writeFileSync(path, bytes);
}

const compressible = /\.(wasm|js|html|webmanifest)$/;
const pageFiles = readdirSync(folder)
  .filter((name) => !/\.(br|gz)$/.test(name) && name !== 'sw.js' && name !== 'serve.py')
  .sort();

const hash = createHash('sha256');
for (const name of pageFiles) hash.update(name).update('\0').update(readFileSync(join(folder, name))).update('\0');
const files = ['./', ...pageFiles];
const worker = readFileSync(template, 'utf8')
  .replace('@CONTENT_HASH@', hash.digest('hex').slice(0, 16))
  .replace('@FILES@', JSON.stringify(files));
writeIfChanged(join(folder, 'sw.js'), Buffer.from(worker));

for (const name of [...pageFiles, 'sw.js']) {
  const path = join(folder, name);
  for (const [suffix, compress] of [
    ['.br', (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11,
                                                              [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } })],
    ['.gz', (bytes) => gzipSync(bytes, { level: 9 })],
  ]) {
    const target = path + suffix;
    const bytes = readFileSync(path);
    const packed = compressible.test(name) ? compress(bytes) : null;
    // A copy no smaller than the file is no gain.
    if (packed && packed.length < bytes.length) writeIfChanged(target, packed);
    else if (existsSync(target)) unlinkSync(target);
  }
}
