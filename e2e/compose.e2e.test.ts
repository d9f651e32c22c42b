import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";

import type { Frame, Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { type SmtpServer } from "../desktop-shared/src/testing/smtpServer";
import { artifactsDir, runToExit, type RunningApp } from "./support/app";
import { createMailboxes, startMailPeers, stopMailPeers } from "./support/mailPeers";
import { launchAppWithKeyring } from "./support/dbusSession";
import { readMessage } from "./support/mimeParts";
import {
  nextSmtpMessage,
  plainSmtp,
  rewriteStoredAccount,
  signInImapWithSmtp,
} from "./support/imapSmtpAccount";
import { focusedName, tabTo, textWaiter } from "./support/pageActions";
import { type SecretServiceSession } from "./support/secretService";
import { type Display } from "./support/xvfb";

// Writing and sending a message in the running application, as a new user
// does, against Dovecot and an SMTP submission server on loopback.

const USER = "lin";
const ADDRESS = `${USER}@example.test`;
const PASSWORD = "pass";

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let smtp: SmtpServer;
let app: RunningApp;

const launch = (): Promise<RunningApp> => launchAppWithKeyring(display.name, dataRoot, secrets.bus);

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `compose-${name}.png`) });

const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

/** A second launch with "--compose", as the tray's Compose does. */
async function openCompose(page: Page): Promise<Frame> {
  const previous = process.env.DBUS_SESSION_BUS_ADDRESS;
  process.env.DBUS_SESSION_BUS_ADDRESS = secrets.bus.address;
  try {
    expect((await runToExit(display.name, dataRoot, ["--compose"])).code).toBe(0);
  } finally {
    if (previous === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
    else process.env.DBUS_SESSION_BUS_ADDRESS = previous;
  }
  await page.waitForSelector('[data-testid="compose-pane"]', { timeout: 15_000 });
  const element = await page.waitForSelector('iframe[title="compose-editor"]');
  if (!element) throw new Error("no editor frame");
  const frame = await element.contentFrame();
  await frame.waitForFunction(() => document.getElementById("editor")?.isContentEditable === true, {
    timeout: 15_000,
  });
  return frame;
}

async function pressSendChord(page: Page): Promise<void> {
  await page.keyboard.down("Control");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Control");
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, smtp, dataRoot } = await startMailPeers({ smtpPassword: PASSWORD }));
  createMailboxes(dovecot, USER, "Drafts", "Sent");
  app = await launch();
  await signInImapWithSmtp(app.page, {
    address: ADDRESS,
    user: USER,
    password: PASSWORD,
    imapPort: dovecot.port,
    smtpPort: smtp.ports.plain,
    waitForText,
  });
  await rewriteStoredAccount(app.page, (row) => ({ smtp_json: plainSmtp(row, smtp.ports.plain) }));
  await app.stop();
  app = await launch();
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
}, 180_000);

afterAll(() => stopMailPeers({ app, smtp, dovecot, secrets, display, pki, dataRoot }));

const nextMessage = (seen: number) => nextSmtpMessage(smtp, seen, dataRoot);

/** Waits for the editor frame rebuilt for a new theme, holding `text`. */
async function editorReloadedWith(page: Page, scheme: string, text: string): Promise<void> {
  await page.waitForFunction(
    (wanted) =>
      document.querySelector('iframe[title="compose-editor"]')?.getAttribute("srcdoc")?.includes(wanted),
    { timeout: 10_000 },
    scheme,
  );
  const frame = await (await page.$('iframe[title="compose-editor"]'))?.contentFrame();
  await frame?.waitForFunction(
    (wanted) =>
      document.getElementById("editor")?.isContentEditable && document.body.innerText.includes(wanted),
    { timeout: 10_000 },
    text,
  );
}

/** What a person sees of the writing area: the colour of typed text and what shows behind it. */
async function editorLook(page: Page): Promise<{ text: string; background: string }> {
  const frame = await (await page.$('iframe[title="compose-editor"]'))?.contentFrame();
  if (!frame) throw new Error("no editor frame");
  return frame.evaluate(() => {
    const editor = document.getElementById("editor") as HTMLElement;
    const typed = editor.querySelector("p, div") ?? editor;
    let behind: Element | null = typed;
    let background = "rgba(0, 0, 0, 0)";
    for (; behind && background === "rgba(0, 0, 0, 0)"; behind = behind.parentElement)
      background = getComputedStyle(behind).backgroundColor;
    return { text: getComputedStyle(typed).color, background };
  });
}
const LIGHT_LOOK = { text: "rgb(26, 26, 26)", background: "rgb(255, 255, 255)" };
const DARK_LOOK = { text: "rgb(230, 230, 234)", background: "rgb(28, 29, 35)" };

const editorHtml = (frame: Frame) => frame.evaluate(() => document.getElementById("editor")?.innerHTML ?? "");

describe("the compose pane's editor", () => {
  it("sends what was typed, to the last keystroke, through the SMTP server, with a line break for Enter", async () => {
    const { page } = app;
    const frame = await openCompose(page);
    expect(await focusedName(page)).toBe("Recipients");
    await page.keyboard.type("grace@example.test");
    await tabTo(page, "Add a subject");
    await page.keyboard.type("Lunch on Friday");
    await tabTo(page, "Message body");
    await page.keyboard.type("Shall we meet at noon?");
    await page.keyboard.press("Enter");
    await page.keyboard.type("Bring the plans");
    expect(await editorHtml(frame)).toMatch(/noon\?<br>.*Bring the plans/);
    // Outside a list, Tab leaves the editor rather than trapping the keyboard in it.
    await page.keyboard.press("Tab");
    expect(await focusedName(page)).not.toBe("Message body");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    expect(await focusedName(page)).toBe("Message body");
    await shot(page, "typed");
    const seen = smtp.events.length;
    // Sooner than the editor's own change report: the flush carries the last words.
    await pressSendChord(page);
    const message = await nextMessage(seen);
    expect(message.rcptTos).toEqual(["grace@example.test"]);
    const received = readMessage(Buffer.from(message.data, "base64"));
    expect(received.subject).toBe("Lunch on Friday");
    expect(received.plain).toContain("Shall we meet at noon?");
    expect(received.plain).toContain("Bring the plans");
    expect(received.html).toMatch(/Shall we meet at noon\?<br>/);
    expect(received.html).toContain("Bring the plans");
    await page.waitForFunction(() => !document.querySelector('[data-testid="compose-pane"]'));
    // The copy filed in Sent carries the same words.
    const deadline = Date.now() + 15_000;
    let sent = "";
    while (!sent.includes("Bring the plans") && Date.now() < deadline) {
      sent = execFileSync(
        "doveadm",
        ["-c", dovecot.config, "fetch", "-u", USER, "text", "mailbox", "Sent", "all"],
        {
          encoding: "utf8",
        },
      );
      if (!sent.includes("Bring the plans")) await new Promise((settle) => setTimeout(settle, 300));
    }
    expect(sent).toContain("Subject: Lunch on Friday");
    expect(sent).toContain("Bring the plans");
  });

  it("runs in an opaque frame without the host bridge, and pastes without font family or size", async () => {
    const { page } = app;
    const frame = await openCompose(page);
    expect(await frame.evaluate(() => typeof (window as { qt?: unknown }).qt)).toBe("undefined");
    expect(await frame.evaluate(() => window.origin)).toBe("null");
    // The page's policy holds in the frame: a script that is not one of the editor's own assets never runs.
    const ran = await frame.evaluate(async () => {
      const script = document.createElement("script");
      script.textContent = "document.body.dataset.ran = 'yes'";
      document.body.append(script);
      const handler = document.createElement("img");
      handler.setAttribute("onerror", "document.body.dataset.ran = 'yes'");
      handler.src = "data:,broken";
      document.body.append(handler);
      await new Promise((settle) => setTimeout(settle, 300));
      return document.body.dataset.ran ?? "no";
    });
    expect(ran).toBe("no");
    await frame.focus("#editor");
    await frame.evaluate(() => {
      const data = new DataTransfer();
      data.setData(
        "text/html",
        '<span style="font-family:x;font-size:30px;color:red"><b>x</b></span><img src="none" onerror="window.parent.postMessage(\'pwned\',\'*\')">',
      );
      data.setData("text/plain", "x");
      document
        .getElementById("editor")
        ?.dispatchEvent(
          new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }),
        );
    });
    await frame.waitForFunction(() => document.getElementById("editor")?.innerHTML ?? "".includes("x"));
    const pasted = await frame.evaluate(() => {
      const bold = Array.from(document.querySelectorAll("#editor b, #editor strong, #editor span")).find(
        (el) => el.textContent?.includes("x"),
      ) as HTMLElement | undefined;
      const style = bold ? getComputedStyle(bold) : null;
      return {
        html: document.getElementById("editor")?.innerHTML ?? "",
        weight: style?.fontWeight,
        color: style?.color,
      };
    });
    expect(pasted.html).not.toMatch(/font-family:\s*x|font-size:\s*30px/);
    expect(pasted.html).toMatch(/color:\s*red|rgb\(255, 0, 0\)/);
    expect(pasted.html).toMatch(/<b>|font-weight:\s*(bold|700)/);
    await shot(page, "pasted");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => !document.querySelector('[data-testid="compose-pane"]'));
  });

  it("reminds of a forgotten file, attaches the one picked in the system dialog, and sends it with its type", async () => {
    const { page } = app;
    const report = join(dataRoot, "Q1 report.pdf");
    writeFileSync(report, Buffer.concat([Buffer.from("%PDF-1.4\n"), Buffer.alloc(3000, 7)]));
    await openCompose(page);
    await page.keyboard.type("grace@example.test");
    await tabTo(page, "Add a subject");
    await page.keyboard.type("The report");
    await tabTo(page, "Message body");
    await page.keyboard.type("The report is attached.");
    await waitForText(page, 'You mentioned "attached". Did you mean to attach a file?');
    await shot(page, "reminder");
    await page.click("::-p-text(Attach file...)");
    // The system's open dialog is the host's own window: typed into as a user does.
    await new Promise((settle) => setTimeout(settle, 1500));
    execFileSync("xdotool", ["type", "--delay", "15", report], {
      env: { ...process.env, DISPLAY: display.name },
    });
    execFileSync("xdotool", ["key", "Return"], { env: { ...process.env, DISPLAY: display.name } });
    await page.waitForSelector('[aria-label="Remove Q1 report.pdf"]', { timeout: 15_000 });
    expect(await page.$eval('[aria-label="Attachments"]', (list) => list.textContent)).toContain(
      "2.9 KB · PDF",
    );
    expect(await page.$('[role="status"]')).toBeNull();
    await shot(page, "attached");
    const seen = smtp.events.length;
    await page.focus('input[aria-label="Add a subject"]');
    await pressSendChord(page);
    const received = readMessage(Buffer.from((await nextMessage(seen)).data, "base64"));
    expect(received.attachments).toEqual([
      { filename: "Q1 report.pdf", contentType: "application/pdf", size: 3009 },
    ]);
    expect(received.plain).toContain("The report is attached.");
  });

  it("parks a draft in the dock, resumes it, and files it in the server's Drafts", async () => {
    const { page } = app;
    await openCompose(page);
    await tabTo(page, "Add a subject");
    const subject =
      "Plans for Monday, with a subject long enough to run past the width of the pane it sits in";
    await page.keyboard.type(subject);
    await tabTo(page, "Message body");
    await page.keyboard.type("Draft words");
    await shot(page, "long-subject");
    expect(await editorLook(page)).toEqual(LIGHT_LOOK);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await editorReloadedWith(page, 'content="dark"', "Draft words");
    // The writing area takes the dark theme's colours; what is typed there carries none of them.
    expect(await editorLook(page)).toEqual(DARK_LOOK);
    await (await (await page.$('iframe[title="compose-editor"]'))?.contentFrame())?.focus("#editor");
    await page.keyboard.down("Control");
    await page.keyboard.press("End");
    await page.keyboard.up("Control");
    await page.keyboard.type(" typed in the dark");
    await shot(page, "dark");
    await page.emulateMediaFeatures([]);
    await editorReloadedWith(page, 'content="light only"', "typed in the dark");
    expect(await editorLook(page)).toEqual(LIGHT_LOOK);
    await page.click('[aria-label="Minimize draft"]');
    const resume = `[aria-label="Resume draft: ${subject}"]`;
    await page.waitForSelector(resume, { timeout: 10_000 });
    expect(await page.$('[data-testid="compose-pane"]')).toBeNull();
    expect(await page.$eval('[aria-label="Minimized drafts"]', (dock) => dock.textContent)).toContain(
      "No recipient",
    );
    await shot(page, "dock");
    await page.click(resume);
    const frame = await (await page.waitForSelector('iframe[title="compose-editor"]'))?.contentFrame();
    await frame?.waitForFunction(() =>
      document.getElementById("editor")?.textContent?.includes("Draft words"),
    );
    expect(
      await page.$eval('input[aria-label="Add a subject"]', (input) => (input as HTMLInputElement).value),
    ).toBe(subject);
    const deadline = Date.now() + 15_000;
    let drafts = "";
    while (!drafts.includes("Plans for Monday") && Date.now() < deadline) {
      drafts = execFileSync(
        "doveadm",
        ["-c", dovecot.config, "fetch", "-u", USER, "text", "mailbox", "Drafts", "all"],
        {
          encoding: "utf8",
        },
      );
      if (!drafts.includes("Plans for Monday")) await new Promise((settle) => setTimeout(settle, 300));
    }
    expect(drafts).toContain("Draft words typed in the dark");
    expect(drafts).not.toMatch(/#e6e6ea|#1c1d23|rgb\(230, 230, 234\)|rgb\(28, 29, 35\)/i);
  });

  it("opens the next draft in the editor it kept loaded, with nothing of the draft before, not even in undo", async () => {
    const { page } = app;
    await page.click("::-p-text(Discard)");
    await page.waitForFunction(() => !document.querySelector('[data-testid="compose-pane"]'));
    // With no draft open the editor stays loaded, hidden and not editable.
    const kept = await (await page.waitForSelector('iframe[title="compose-editor"]'))?.contentFrame();
    if (!kept) throw new Error("no editor kept loaded");
    await kept.waitForFunction(() => document.getElementById("editor")?.isContentEditable === false);
    await kept.evaluate(() => ((window as { keptLoaded?: boolean }).keptLoaded = true));

    const frame = await openCompose(page);
    expect(await frame.evaluate(() => (window as { keptLoaded?: boolean }).keptLoaded)).toBe(true);
    expect(await editorHtml(frame)).not.toContain("Draft words");
    await page.keyboard.type("grace@example.test");
    await tabTo(page, "Add a subject");
    await page.keyboard.type("A fresh start");
    await tabTo(page, "Message body");
    for (let press = 0; press < 3; press++) {
      await page.keyboard.down("Control");
      await page.keyboard.press("z");
      await page.keyboard.up("Control");
    }
    await page.keyboard.type("Only these words");
    await shot(page, "next-draft");
    const seen = smtp.events.length;
    await pressSendChord(page);
    const received = readMessage(Buffer.from((await nextMessage(seen)).data, "base64"));
    expect(received.subject).toBe("A fresh start");
    expect(received.plain).toContain("Only these words");
    expect(received.plain).not.toContain("Draft words");
    expect(received.html).not.toContain("Draft words");
  });
});
