// Times back-to-back Browser.getVersion calls to the application's web
// engine until its standard input closes, then prints the longest round trip
// as {"longestMs": n}. The engine's browser side answers on the host's main
// thread, so a long round trip is a stall of the host's event loop; run in a
// process of its own, the probe is not held up by the bench's own work.
//
//     node bench/startup/hostLoopProbe.mjs <browser WebSocket endpoint>
import puppeteer from "puppeteer-core";

const browser = await puppeteer.connect({ browserWSEndpoint: process.argv[2], defaultViewport: null });
let running = true;
let longestMs = 0;
process.stdin.on("end", () => (running = false));
process.stdin.resume();
while (running) {
  const start = performance.now();
  await browser.version().catch(() => undefined);
  longestMs = Math.max(longestMs, performance.now() - start);
}
await browser.disconnect();
console.log(JSON.stringify({ longestMs }));
