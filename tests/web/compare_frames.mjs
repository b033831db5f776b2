// Compares two folders of frames written by the offline renderer (--frames)
// file by file: prints how many frames and pixels differ, in all and per
// part, and the largest difference of a colour byte.
//
//   node tests/web/compare_frames.mjs DIR_A DIR_B [MAX_PERCENT]
//
// With MAX_PERCENT, exits 1 when more than that share of the pixels differs.
import fs from 'node:fs';
import path from 'node:path';

import { decodePng } from './png.mjs';

const [a, b, maxPercent] = process.argv.slice(2);
if (!a || !b) { console.error('usage: compare_frames.mjs DIR_A DIR_B'); process.exit(2); }
const names = fs.readdirSync(a).filter((n) => n.endsWith('.png')).sort();
const missing = names.filter((n) => !fs.existsSync(path.join(b, n)));
if (!names.length || missing.length) {
  console.log(`frames: ${names.length} in ${a}, missing in ${b}: ${missing.slice(0, 5).join(' ')}`);
  process.exit(1);
}
let frames = 0, pixels = 0, total = 0, worst = 0;
const parts = {};
for (const n of names) {
  const x = decodePng(fs.readFileSync(path.join(a, n))), y = decodePng(fs.readFileSync(path.join(b, n)));
  const part = (/-part(\d+)-/.exec(n) || [])[1] ?? '?';
  const p = (parts[part] ??= { frames: 0, differ: 0, pixels: 0 });
  p.frames++;
  const count = x.width * x.height;
  total += count;
  let differ = 0;
  for (let i = 0; i < count; i++) {
    let d = 0;
    for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(x.data[i * x.bpp + c] - y.data[i * y.bpp + c]));
    if (d) { differ++; worst = Math.max(worst, d); }
  }
  if (differ) { frames++; p.differ++; p.pixels += differ; pixels += differ; }
}
console.log(`frames compared: ${names.length}, differing: ${frames}; pixels differing: ${pixels} of ${total} ` +
  `(${(100 * pixels / total).toFixed(3)} %), largest byte difference ${worst}`);
for (const [part, p] of Object.entries(parts))
  console.log(`  part ${part}: ${p.differ} of ${p.frames} frames differ, ${p.pixels} pixels`);
if (maxPercent !== undefined && 100 * pixels / total > Number(maxPercent)) {
  console.log(`more than ${maxPercent} % of the pixels differ`);
  process.exit(1);
}
