import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { join } from "node:path";

import type { Frame, Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type DovecotPeer, type TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { type SmtpServer } from "../desktop-shared/src/testing/smtpServer";
import { artifactsDir, type RunningApp } from "./support/app";
import { startCountingSink, type CountingSink } from "./support/countingSink";
import { launchAppWithKeyring } from "./support/dbusSession";
import {
  nextSmtpMessage,
  plainSmtp,
  rewriteStoredAccount,
  signInImapWithSmtp,
} from "./support/imapSmtpAccount";
import { createMailboxes, startMailPeers, stopMailPeers } from "./support/mailPeers";
import { readEnvelope, readMessage } from "./support/mimeParts";
import { focusedName, tabTo, textWaiter } from "./support/pageActions";
import { type SecretServiceSession } from "./support/secretService";
import { type Display } from "./support/xvfb";

// Replying to, forwarding and reopening mail in the running application, as
// a new user does, against Dovecot and an SMTP submission server on loopback.

const USER = "lin";
const ADDRESS = `${USER}@example.test`;
const WORK_ADDRESS = "lin.work@example.test";
const PASSWORD = "pass";
const SUBJECT = "Plan for Q3";
const SENT = "Wed, 16 Dec 2026 08:00:00 +0000";
const PDF = Buffer.concat([Buffer.from("%PDF-1.4\n"), Buffer.alloc(2048, 0x5a), Buffer.from("\n%%EOF\n")]);
const sha256 = (bytes: Buffer) => createHash("sha256").update(bytes).digest("hex");

let display: Display;
let dataRoot: string;
let secrets: SecretServiceSession;
let pki: TestPki;
let dovecot: DovecotPeer;
let smtp: SmtpServer;
let sink: CountingSink;
let app: RunningApp;

const launch = (): Promise<RunningApp> => launchAppWithKeyring(display.name, dataRoot, secrets.bus);
const shot = (page: Page, name: string) => page.screenshot({ path: join(artifactsDir, `reply-${name}.png`) });
const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => dataRoot,
);

// The signatures as the account settings store them, one of them only for the work identity's replies.
const SIGNATURE_CONFIG = {
  signatures: [
    { id: "sig-home", name: "Home", html: "<p>Lin at home</p>", text: "Lin at home" },
    { id: "sig-work", name: "Work", html: "<div><p>Lin Park</p><div><b>Work</b> desk</div></div>" },
  ],
  defaults: {
    newMessage: "sig-home",
    replyForward: "sig-home",
    identities: { "lin-work": { replyForward: "sig-work" } },
  },
};

/** Bob's message: HTML with a remote image, a script and a handler, a text part, and a PDF. */
function bobsMessage(sinkPort: number): string {
  const html =
    "<html><head><style>p{color:red}</style></head><body><p>Here is the <b>plan</b>.</p>" +
    `<img src="http://127.0.0.1:${sinkPort}/pixel.png" alt="pixel">` +
    '<img src="data:,x" onerror="document.body.dataset.pwned=\'1\'">' +
    "<script>document.body.dataset.pwned='1'</script></body></html>";
  return [
    "From: Bob <bob@x.test>",
    `To: Lin <${ADDRESS}>`,
    `Subject: ${SUBJECT}`,
    `Date: ${SENT}`,
    "Message-ID: <plan-1@x.test>",
    "References: <kickoff@x.test>",
    "MIME-Version: 1.0",
    'Content-Type: multipart/mixed; boundary="outer"',
    "",
    "--outer",
    'Content-Type: multipart/alternative; boundary="alt"',
    "",
    "--alt",
    "Content-Type: text/plain; charset=utf-8",
    "",
    "Here is the plan.",
    "--alt",
    "Content-Type: text/html; charset=utf-8",
    "",
    html,
    "--alt--",
    "--outer",
    'Content-Type: application/pdf; name="plan.pdf"',
    'Content-Disposition: attachment; filename="plan.pdf"',
    "Content-Transfer-Encoding: base64",
    "",
    PDF.toString("base64").replace(/.{76}/g, "$&\r\n"),
    "--outer--",
    "",
  ].join("\r\n");
}

beforeAll(async () => {
  ({ display, secrets, pki, dovecot, smtp, dataRoot } = await startMailPeers({ smtpPassword: PASSWORD }));
  sink = await startCountingSink();
  createMailboxes(dovecot, USER, "Drafts", "Sent");
  dovecot.deliver(USER, bobsMessage(sink.port));
  app = await launch();
  await signInImapWithSmtp(app.page, {
    address: ADDRESS,
    user: USER,
    password: PASSWORD,
    imapPort: dovecot.port,
    smtpPort: smtp.ports.plain,
    waitForText,
  });
  await rewriteStoredAccount(app.page, (row) => ({
    smtp_json: plainSmtp(row, smtp.ports.plain),
    settings_json: JSON.stringify({
      ...(JSON.parse(row.settings_json) as object),
      signatureConfig: SIGNATURE_CONFIG,
    }),
    identities_json: JSON.stringify([
      { id: "lin", email: ADDRESS, displayName: "Lin", isPrimary: true },
      { id: "lin-work", email: WORK_ADDRESS, displayName: "Lin at work", isPrimary: false },
    ]),
  }));
  await app.stop();
  app = await launch();
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
}, 180_000);

afterAll(async () => {
  await sink?.close();
  await stopMailPeers({ app, smtp, dovecot, secrets, display, pki, dataRoot });
});

/** Opens Bob's message and waits for its card's buttons. */
async function openBobsMessage(page: Page): Promise<void> {
  const row = await page.waitForSelector(`[role="option"][aria-label*="${SUBJECT}"]`, { timeout: 30_000 });
  await row?.click();
  await page.waitForFunction(
    (t) => document.querySelector("h1")?.textContent === t,
    { timeout: 15_000 },
    SUBJECT,
  );
  await waitForText(page, "plan.pdf");
}

/** Tabs to the button named `name` and presses Enter, as a keyboard user does; returns the editor frame. */
async function pressByKeyboard(page: Page, name: string): Promise<Frame> {
  await page.focus("h1").catch(() => undefined);
  await tabTo(page, name, 60);
  await page.keyboard.press("Enter");
  await page.waitForSelector('[data-testid="compose-pane"]', { timeout: 15_000 });
  const element = await page.waitForSelector('iframe[title="compose-editor"]');
  const frame = await element?.contentFrame();
  if (!frame) throw new Error("no editor frame");
  await frame.waitForFunction(() => document.getElementById("editor")?.isContentEditable === true, {
    timeout: 15_000,
  });
  return frame;
}

/** Waits for the editor frame rebuilt in the colour scheme `scheme` ("dark" or "light only"). */
async function editorIn(page: Page, scheme: string): Promise<void> {
  await page.waitForFunction(
    (wanted) =>
      document.querySelector('iframe[title="compose-editor"]')?.getAttribute("srcdoc")?.includes(wanted),
    { timeout: 10_000 },
    `content="${scheme}"`,
  );
  const frame = await (await page.$('iframe[title="compose-editor"]'))?.contentFrame();
  await frame?.waitForFunction(() => document.getElementById("editor")?.isContentEditable === true, {
    timeout: 10_000,
  });
}

/** A screenshot of the state in the light theme and one in the dark theme. */
async function shotBothThemes(page: Page, name: string): Promise<void> {
  await shot(page, `${name}-light`);
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await editorIn(page, "dark");
  await shot(page, `${name}-dark`);
  await page.emulateMediaFeatures([]);
  await editorIn(page, "light only");
}

const QUOTE_SPACER = '<p class="corvanta-quote-spacer"><br></p>';
const CITED_QUOTE = '<blockquote type="cite"';

const editorHtml = (frame: Frame) => frame.evaluate(() => document.getElementById("editor")?.innerHTML ?? "");

async function pickIdentity(page: Page, address: string): Promise<void> {
  await page.click('button[aria-label^="From: "]');
  await page.click(`[role="menu"][aria-label="From"] ::-p-text(${address})`);
}

async function discardCompose(page: Page): Promise<void> {
  await page.click("::-p-text(Discard)");
  await page.waitForFunction(() => !document.querySelector('[data-testid="compose-pane"]'));
}

async function pressSendChord(page: Page): Promise<void> {
  await page.keyboard.down("Control");
  await page.keyboard.press("Enter");
  await page.keyboard.up("Control");
}

describe("replying", () => {
  it("quotes the message under the typing line and the receiving identity's signature, fetching nothing remote", async () => {
    const { page } = app;
    await page.waitForSelector(`[role="option"][aria-label*="${SUBJECT}"]`, { timeout: 30_000 });
    await openBobsMessage(page);
    const before = sink.connections();
    const frame = await pressByKeyboard(page, "Reply");
    const date = await page.evaluate(
      (sent) =>
        new Intl.DateTimeFormat(undefined, { year: "numeric", month: "numeric", day: "numeric" }).format(
          new Date(sent),
        ),
      SENT,
    );
    const attribution = `On ${date}, Bob <bob@x.test> wrote:`;
    await frame.waitForFunction((t) => document.body.innerText.includes(t), { timeout: 10_000 }, attribution);
    const html = await editorHtml(frame);
    // The editor keeps the signature entity whole and the quote's markers: where it begins, its
    // attribution, and the citation.
    const quotedAttribution = attribution.replace("<", "&lt;").replace(">", "&gt;");
    const order = [
      "<p><br></p>",
      "Lin at home",
      QUOTE_SPACER,
      `<p class="corvanta-attribution">${quotedAttribution}</p>`,
      CITED_QUOTE,
    ].map((part) => html.indexOf(part));
    expect(order.every((at) => at >= 0)).toBe(true);
    expect([...order].sort((a, b) => a - b)).toEqual(order);
    expect(html).toContain("Here is the <b>plan</b>.");
    expect(html).not.toMatch(/onerror|<script|color:red/);
    expect(await frame.evaluate(() => document.body.dataset.pwned ?? "none")).toBe("none");
    expect(
      await page.$eval('input[aria-label="Add a subject"]', (input) => (input as HTMLInputElement).value),
    ).toBe(`Re: ${SUBJECT}`);
    expect(
      await page.$eval('input[aria-label="Recipients"]', (input) => (input as HTMLInputElement).value),
    ).toBe("Bob <bob@x.test>");
    await new Promise((settle) => setTimeout(settle, 1_000));
    expect(sink.connections()).toBe(before);
    await shotBothThemes(page, "reply");
  });

  it("swaps the signature for the chosen identity's, keeps what was typed, and sends the thread headers and quote", async () => {
    const { page } = app;
    let frame = (await (await page.$('iframe[title="compose-editor"]'))?.contentFrame()) as Frame;
    await frame.waitForFunction(() => document.getElementById("editor")?.isContentEditable === true, {
      timeout: 15_000,
    });
    await frame.focus("#editor");
    await page.keyboard.type("Sounds good to me.");
    await pickIdentity(page, WORK_ADDRESS);
    frame = (await (await page.$('iframe[title="compose-editor"]'))?.contentFrame()) as Frame;
    await frame.waitForFunction(() => document.body.innerText.includes("Work desk"), { timeout: 10_000 });
    const html = await editorHtml(frame);
    expect(html).toContain("Sounds good to me.");
    expect(html).not.toContain("Lin at home");
    // The new signature goes where the quote begins: above its spacer line, below the typed text.
    expect(html.indexOf("Lin Park")).toBeGreaterThan(html.indexOf("Sounds good to me."));
    expect(html.indexOf(QUOTE_SPACER)).toBeGreaterThan(html.indexOf("Lin Park"));
    await shot(page, "reply-identity");
    const seen = smtp.events.length;
    await page.focus('input[aria-label="Add a subject"]');
    await pressSendChord(page);
    const message = await nextSmtpMessage(smtp, seen, dataRoot);
    const bytes = Buffer.from(message.data, "base64");
    const received = readMessage(bytes);
    const envelope = readEnvelope(bytes, ["in-reply-to", "references", "from"]);
    expect(message.rcptTos).toEqual(["bob@x.test"]);
    expect(received.subject).toBe(`Re: ${SUBJECT}`);
    expect(envelope.headers["in-reply-to"]).toBe("<plan-1@x.test>");
    expect((envelope.headers.references ?? "").split(/\s+/)).toEqual(["<kickoff@x.test>", "<plan-1@x.test>"]);
    expect(envelope.headers.from).toContain(WORK_ADDRESS);
    expect(received.html).toContain("Sounds good to me.");
    expect(received.html).toContain("Lin Park");
    expect(received.html).toMatch(/<blockquote type="cite"[^>]*>[\s\S]*Here is the <b>plan<\/b>/);
    expect(received.html).toContain(QUOTE_SPACER);
    expect(received.html).toContain('<p class="corvanta-attribution">On ');
    // The recipient gets the quoted image as Bob sent it.
    expect(received.html).toContain(`src="http://127.0.0.1:${sink.port}/pixel.png"`);
    expect(bytes.toString("latin1")).not.toMatch(/_Entity|data-corvanta-signature|data-original-src/);
    expect(received.plain).toContain("Sounds good to me.");
  });

  it("brings no signature back once its block is deleted", async () => {
    const { page } = app;
    await openBobsMessage(page);
    const frame = await pressByKeyboard(page, "Reply all");
    await frame.waitForFunction(() => !!document.querySelector("[data-corvanta-signature]"), {
      timeout: 10_000,
    });
    // Deleting the block as a selection and Delete would: the editor reports the change on the next keystroke.
    await frame.evaluate(() => document.querySelector("[data-corvanta-signature]")?.remove());
    await frame.focus("#editor");
    await page.keyboard.type("x");
    await new Promise((settle) => setTimeout(settle, 800));
    await pickIdentity(page, WORK_ADDRESS);
    await new Promise((settle) => setTimeout(settle, 800));
    const again = (await (await page.$('iframe[title="compose-editor"]'))?.contentFrame()) as Frame;
    const html = await editorHtml(again);
    expect(html).not.toMatch(/Lin Park|Lin at home|data-corvanta-signature/);
    expect(html).toContain("Here is the");
    await discardCompose(page);
  });

  it('quotes the images the reading pane shows after "Show this message", for as long as that pane lives', async () => {
    const { page } = app;
    const pixel = `http://127.0.0.1:${sink.port}/pixel.png`;
    const quotedImage = (frame: Frame) =>
      frame.waitForFunction(() => document.querySelector("blockquote img[alt='pixel']")?.outerHTML ?? false, {
        timeout: 10_000,
      });
    await openBobsMessage(page);
    await page.click('button[aria-label="Show remote content for this message"]');
    const shown = await (await quotedImage(await pressByKeyboard(page, "Reply"))).jsonValue();
    expect(shown).toContain(`src="${pixel}"`);
    expect(shown).not.toContain("data-original-src");
    await discardCompose(page);
    // Compose took the pane's place: the pane shown again holds the images back, and so does the quote.
    await openBobsMessage(page);
    await waitForText(page, "Remote content hidden for your privacy.");
    const blocked = await (await quotedImage(await pressByKeyboard(page, "Reply"))).jsonValue();
    expect(blocked).toContain(`data-original-src="${pixel}"`);
    await discardCompose(page);
  });
});

describe("forwarding", () => {
  it("forwards with no recipients and every attachment byte for byte", async () => {
    const { page } = app;
    await openBobsMessage(page);
    await pressByKeyboard(page, "Forward");
    expect(
      await page.$eval('input[aria-label="Add a subject"]', (input) => (input as HTMLInputElement).value),
    ).toBe(`Fwd: ${SUBJECT}`);
    expect(await focusedName(page)).toBe("Recipients");
    await page.waitForSelector('[aria-label="Remove plan.pdf"]', { timeout: 10_000 });
    await shotBothThemes(page, "forward");
    await page.focus('input[aria-label="Recipients"]');
    await page.keyboard.type("grace@example.test");
    const seen = smtp.events.length;
    await page.focus('input[aria-label="Add a subject"]');
    await pressSendChord(page);
    const message = await nextSmtpMessage(smtp, seen, dataRoot);
    const bytes = Buffer.from(message.data, "base64");
    expect(message.rcptTos).toEqual(["grace@example.test"]);
    expect(readMessage(bytes).subject).toBe(`Fwd: ${SUBJECT}`);
    expect(readEnvelope(bytes, []).attachments).toEqual([{ filename: "plan.pdf", sha256: sha256(PDF) }]);
  });
});

describe("editing a saved draft", () => {
  const doveadm = (...args: string[]) =>
    execFileSync("doveadm", ["-c", dovecot.config, ...args], { encoding: "utf8" });
  const draftSubjects = () =>
    doveadm("fetch", "-u", USER, "hdr.subject", "mailbox", "Drafts", "all")
      .split("\n")
      .filter((line) => line.startsWith("hdr.subject:"))
      .map((line) => line.slice("hdr.subject:".length).trim());

  it("reopens a draft from Drafts and replaces it there on the next save", async () => {
    const { page } = app;
    dovecot.deliver(
      USER,
      [
        `From: Lin <${ADDRESS}>`,
        "To: Grace <grace@example.test>",
        "Subject: Budget notes",
        `Date: ${SENT}`,
        "Message-ID: <draft-1@example.test>",
        "Content-Type: text/plain; charset=utf-8",
        "",
        "Half written.",
        "",
      ].join("\r\n"),
      "Drafts",
    );
    doveadm("flags", "add", "-u", USER, "\\Draft \\Seen", "mailbox", "Drafts", "all");
    const drafts = await page.waitForSelector(
      'aside[aria-label="Sidebar"] [role="treeitem"][aria-label="Drafts"]',
      {
        timeout: 15_000,
      },
    );
    await drafts?.click();
    await page.waitForSelector('[role="option"][aria-label*="Budget notes"]', { timeout: 30_000 });
    await page.click('[role="option"][aria-label*="Budget notes"]');
    await waitForText(page, "Half written.");
    await shot(page, "draft");
    const frame = await pressByKeyboard(page, "Edit Draft");
    await frame.waitForFunction(() => document.body.innerText.includes("Half written."), { timeout: 10_000 });
    expect(await editorHtml(frame)).not.toContain("Lin at home");
    await page.focus('input[aria-label="Add a subject"]');
    await page.keyboard.type(" for Friday");
    await shotBothThemes(page, "edit-draft");
    await page.click("::-p-text(Save draft)");
    const deadline = Date.now() + 20_000;
    let subjects = draftSubjects();
    while (!(subjects.length === 1 && subjects[0] === "Budget notes for Friday") && Date.now() < deadline) {
      await new Promise((settle) => setTimeout(settle, 300));
      subjects = draftSubjects();
    }
    expect(subjects).toEqual(["Budget notes for Friday"]);
  });
});

describe("addressing a new message", () => {
  it("offers the people of the stored mail for the address being typed, and Enter picks one", async () => {
    const { page } = app;
    await page.click('[aria-label="Compose New Email"]');
    await page.waitForSelector('[data-testid="compose-pane"]', { timeout: 15_000 });
    expect(await focusedName(page)).toBe("Recipients");
    await page.keyboard.type("ann@x.test, bo");
    await page.waitForSelector('[role="option"][aria-label="Bob, bob@x.test"]', { timeout: 10_000 });
    await shot(page, "suggestions");
    await page.keyboard.press("Enter");
    const recipients = () =>
      page.$eval('input[aria-label="Recipients"]', (input) => (input as HTMLInputElement).value);
    expect(await recipients()).toBe('ann@x.test, "Bob" <bob@x.test>, ');
    expect(await focusedName(page)).toBe("Recipients");
    // Nobody stored matches: no list, and Enter adds nothing.
    await page.keyboard.type("zq");
    await new Promise((settle) => setTimeout(settle, 600));
    expect(await page.$('[role="listbox"][aria-label="Suggestions for Recipients"]')).toBeNull();
    await page.keyboard.press("Enter");
    expect(await recipients()).toBe('ann@x.test, "Bob" <bob@x.test>, zq');
    await discardCompose(page);
  });
});
