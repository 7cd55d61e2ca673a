// A real browser on the web pages: the projection page and a watch page follow a slide change, a blackout and a
// server restart; the landing page leads to a watch page, also behind an access token; the text size control works.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

const tool = process.argv[2];
const WAIT = 15000;
let failures = 0;

function check(condition, message) {
  if (condition) {
    console.log("ok - " + message);
  } else {
    failures += 1;
    console.log("not ok - " + message);
  }
}

function packet(slide, original, french) {
  return {
    schema: "vormelle.projection.v1",
    packet_id: "p" + slide + "-" + Date.now(),
    timestamp: new Date().toISOString(),
    slide_number: slide,
    slide_count: 20,
    output_state: "normal",
    paused: false,
    blackout: false,
    panic_black: false,
    is_black_slide: false,
    is_comment_slide: false,
    lines: [
      { role: "original", text: original, visible: true, language: "" },
      { role: "translation_1", text: french, visible: false, language: "fr" },
      { role: "translation_2", text: "", visible: false, language: "" },
    ],
    composed_text: original,
    font: { family: "DejaVu Sans", effective_size: 48, scale_x: 1, scale_y: 1 },
    style: { fg: "#ffee00", bg: "#101010" },
    diagnostics: { show_title: "Browser & Test" },
  };
}

// Starts "vormelle-tool serve-web" and resolves with its process and printed URLs.
function startServer(args) {
  return new Promise((resolve, reject) => {
    const child = spawn(tool, ["serve-web", ...args], { stdio: ["pipe", "pipe", "inherit"] });
    const urls = {};
    const lines = createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error("server did not print its URLs")), 10000);
    lines.on("line", (line) => {
      const match = /^(projection|audience|packet): (.*)$/.exec(line);
      if (match) urls[match[1]] = match[2];
      if (urls.projection && urls.audience && urls.packet) {
        clearTimeout(timer);
        resolve({ child, urls, send: (value) => child.stdin.write(JSON.stringify(value) + "\n") });
      }
    });
    child.on("exit", (code) => reject(new Error("server exited early with " + code)));
  });
}

function stopServer(server) {
  return new Promise((resolve) => {
    server.child.removeAllListeners("exit");
    server.child.on("exit", () => resolve());
    server.child.stdin.end();
    setTimeout(() => server.child.kill("SIGKILL"), 3000);
  });
}

async function textBecomes(page, selector, expected, what) {
  try {
    await page.waitForFunction(
      ([s, e]) => document.querySelector(s) && document.querySelector(s).textContent === e,
      [selector, expected], { timeout: WAIT });
    check(true, what);
  } catch (error) {
    const actual = await page.locator(selector).textContent().catch(() => "<none>");
    check(false, what + " (saw " + JSON.stringify(actual) + ")");
  }
}

async function stateBecomes(page, expected, what) {
  try {
    await page.waitForFunction((e) => document.body.getAttribute("data-state") === e, expected, { timeout: WAIT });
    check(true, what);
  } catch (error) {
    check(false, what + " (state " + (await page.evaluate(() => document.body.getAttribute("data-state"))) + ")");
  }
}

const profile = mkdtempSync(join(tmpdir(), "vormelle-chromium-"));
let server = null;
let lanServer = null;
let context = null;
try {
  server = await startServer(["--port", "0"]);
  const port = new URL(server.urls.projection).port;
  const base = "http://127.0.0.1:" + port;
  server.send(packet(1, "Première ligne", "First line"));

  context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const projection = await context.newPage();
  await projection.goto(base + "/projection");
  await textBecomes(projection, "#text", "Première ligne", "projection page shows the first slide");
  const color = await projection.evaluate(() => getComputedStyle(document.body).backgroundColor);
  check(color === "rgb(16, 16, 16)", "projection page takes the packet's background colour (" + color + ")");

  const watch = await context.newPage();
  await watch.goto(base + "/audience/watch?lang=fr");
  await textBecomes(watch, "#subtitle", "First line", "watch page shows the French line");

  server.send(packet(2, "Deuxième ligne", "Second line"));
  await textBecomes(projection, "#text", "Deuxième ligne", "projection page follows the slide change");
  await textBecomes(watch, "#subtitle", "Second line", "watch page follows the slide change");

  const before = await watch.evaluate(() => parseFloat(getComputedStyle(document.getElementById("subtitle")).fontSize));
  await watch.click("#larger");
  const after = await watch.evaluate(() => parseFloat(getComputedStyle(document.getElementById("subtitle")).fontSize));
  check(after > before, "the spectator can enlarge the text (" + before + " → " + after + ")");

  server.send({ command: "blackout" });
  await textBecomes(projection, "#text", "", "projection page goes black");
  await stateBecomes(watch, "blackout", "watch page shows the blackout");
  await textBecomes(watch, "#subtitle", "", "watch page hides the line in a blackout");

  server.send({ command: "resume" });
  server.send(packet(3, "Troisième ligne", "Third line"));
  await textBecomes(watch, "#subtitle", "Third line", "watch page comes back after the blackout");

  // The server goes away and comes back on the same port: both pages resume on the current slide.
  await stopServer(server);
  server = await startServer(["--port", port]);
  server.send(packet(7, "Septième ligne", "Seventh line"));
  await textBecomes(projection, "#text", "Septième ligne", "projection page resumes after a server restart");
  await textBecomes(watch, "#subtitle", "Seventh line", "watch page reconnects by itself after a server restart");
  await stateBecomes(watch, "live", "watch page is live again");

  const landing = await context.newPage();
  await landing.goto(base + "/audience");
  const title = await landing.title();
  check(title === "Browser & Test", "landing page carries the show title (" + title + ")");
  await landing.click("a[data-language='fr']");
  await textBecomes(landing, "#subtitle", "Seventh line", "landing page leads to the French watch page");

  // Behind an access token every link and request of the pages stays under the token.
  lanServer = await startServer(["--port", "0", "--lan"]);
  lanServer.send(packet(1, "Ligne privée", "Private line"));
  const lanLanding = new URL(lanServer.urls.audience);
  const tokenPath = lanLanding.pathname.replace(/\/audience$/, "");
  const lanBase = "http://127.0.0.1:" + lanLanding.port + tokenPath;
  const lanPage = await context.newPage();
  const denied = await context.request.get("http://127.0.0.1:" + lanLanding.port + "/audience");
  check(denied.status() === 404, "without the token the landing page is not found");
  await lanPage.goto(lanBase + "/audience");
  await lanPage.click("a[data-language='fr']");
  await textBecomes(lanPage, "#subtitle", "Private line", "token landing page leads to a working watch page");
  check(lanPage.url().startsWith(lanBase + "/audience/watch"), "the watch page keeps the token prefix");
  const lanProjection = await context.newPage();
  await lanProjection.goto(lanBase + "/projection");
  await textBecomes(lanProjection, "#text", "Ligne privée", "token projection page polls under its prefix");
} catch (error) {
  failures += 1;
  console.log("not ok - " + (error && error.stack ? error.stack : error));
} finally {
  if (context) await context.close().catch(() => {});
  if (server) await stopServer(server);
  if (lanServer) await stopServer(lanServer);
  rmSync(profile, { recursive: true, force: true });
}

console.log(failures === 0 ? "all browser checks passed" : failures + " browser check(s) failed");
process.exit(failures === 0 ? 0 : 1);
