// Compresses the built page with brotli and lists it in a Qt resource file,
// so the host embeds every file compressed and decodes it when serving.
//   node scripts/pack-assets.mjs <dist folder> <output folder>
import { brotliCompressSync, constants } from "node:zlib";
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, relative, sep } from "node:path";

const [distDir, outDir] = process.argv.slice(2);
if (!distDir || !outDir) {
  console.error("usage: pack-assets.mjs <dist folder> <output folder>");
  process.exit(2);
}

function* filesUnder(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* filesUnder(path);
    else if (entry.isFile()) yield path;
  }
}

const escapeXml = (text) =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

rmSync(join(outDir, "files"), { recursive: true, force: true });
const entries = [];
for (const file of filesUnder(distDir)) {
  const key = relative(distDir, file).split(sep).join("/");
  // The build's manifest describes the build; it is not part of the page.
  if (key.startsWith(".vite/")) continue;
  const target = join(outDir, "files", key + ".br");
  mkdirSync(dirname(target), { recursive: true });
  const compressed = brotliCompressSync(readFileSync(file), {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
  });
  writeFileSync(target, compressed);
  entries.push(`    <file alias="${escapeXml(key)}">files/${escapeXml(key)}.br</file>`);
}
if (!entries.some((line) => line.includes('alias="index.html"'))) {
  console.error(`pack-assets: ${distDir} holds no index.html; build the page first`);
  process.exit(1);
}
writeFileSync(
  join(outDir, "page-assets.qrc"),
  `<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/page">\n${entries.join("\n")}\n  </qresource>\n</RCC>\n`,
);
console.log(`pack-assets: ${entries.length} files`);
