// A deterministic mailbox for benchmarks: realistic senders, subjects,
// bodies and threads, the same for a given seed on every machine.
import { SeededRandom } from "./random";
import {
  DOMAINS,
  FIRST_NAMES,
  INTERNATIONAL_SUBJECTS,
  LAST_NAMES,
  MAILERS,
  QUALIFIERS,
  SENTENCES,
  TOPICS,
} from "./vocabulary";

export interface CorpusMessage {
  /** The Message-ID header value, angle brackets included. */
  messageId: string;
  date: Date;
  /** The sender's address. */
  sender: string;
  /** The whole message with CRLF line endings. */
  raw: string;
}

export interface CorpusOptions {
  count: number;
  seed?: number;
  /** The first message's date; later ones follow minutes to hours apart. */
  start?: Date;
}

interface Person {
  name: string;
  address: string;
}

interface Thread {
  subject: string;
  /** Message-IDs, oldest first. */
  ids: string[];
  people: Person[];
  lastBody: string[];
}

const DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const two = (n: number) => String(n).padStart(2, "0");

/** An RFC 5322 date in UTC ("Tue, 05 Mar 2024 08:00:00 +0000"). */
function rfc5322Date(date: Date): string {
  return (
    `${DAYS[date.getUTCDay()]}, ${two(date.getUTCDate())} ${MONTHS[date.getUTCMonth()]} ${date.getUTCFullYear()} ` +
    `${two(date.getUTCHours())}:${two(date.getUTCMinutes())}:${two(date.getUTCSeconds())} +0000`
  );
}

function utf8Base64(text: string): string {
  return btoa(String.fromCharCode(...new TextEncoder().encode(text)));
}

/** Text for a header: as it is when ASCII, else one encoded word. */
function headerText(text: string): string {
  return /^[\x20-\x7e]*$/.test(text) ? text : `=?UTF-8?B?${utf8Base64(text)}?=`;
}

function mailbox(person: Person, random: SeededRandom): string {
  if (!/^[\x20-\x7e]*$/.test(person.name)) return `${headerText(person.name)} <${person.address}>`;
  const [first, ...rest] = person.name.split(" ");
  // Some address books write "Last, First": the comma must stay inside quotes.
  if (random.chance(0.2)) return `"${rest.join(" ")}, ${first}" <${person.address}>`;
  return `${person.name} <${person.address}>`;
}

function makePerson(random: SeededRandom): Person {
  const first = random.pick(FIRST_NAMES);
  const last = random.pick(LAST_NAMES);
  const local = `${first}.${last}`
    .normalize("NFD")
    .replace(/[^A-Za-z.]/g, "")
    .toLowerCase();
  return { name: `${first} ${last}`, address: `${local}@${random.pick(DOMAINS)}` };
}

function paragraphs(random: SeededRandom): string[] {
  const lines: string[] = [];
  for (let p = random.int(1, 4); p > 0; p--) {
    const sentences: string[] = [];
    for (let s = random.int(1, 5); s > 0; s--) sentences.push(random.pick(SENTENCES));
    lines.push(sentences.join(" "), "");
  }
  return lines;
}

/** Base64 of deterministic bytes, in lines of 76. */
function attachmentData(random: SeededRandom, size: number): string {
  let bytes = "";
  for (let i = 0; i < size; i++) bytes += String.fromCharCode(random.int(0, 255));
  return (btoa(bytes).match(/.{1,76}/g) ?? []).join("\r\n");
}

function body(random: SeededRandom, text: string[], index: number): { headers: string[]; lines: string[] } {
  const plain = text.join("\r\n");
  const kind = random.next();
  if (kind < 0.7) {
    return {
      headers: ["Content-Type: text/plain; charset=UTF-8", "Content-Transfer-Encoding: 8bit"],
      lines: [plain],
    };
  }
  const boundary = `=_corpus_${index}_${random.int(100000, 999999)}`;
  const html = `<html><body>${text
    .filter((line) => line !== "")
    .map((line) => `<p>${line.replace(/&/g, "&amp;").replace(/</g, "&lt;")}</p>`)
    .join("")}</body></html>`;
  const alternative = [
    `--${boundary}`,
    "Content-Type: text/plain; charset=UTF-8",
    "",
    plain,
    `--${boundary}`,
    "Content-Type: text/html; charset=UTF-8",
    "",
    html,
  ];
  if (kind < 0.9) {
    return {
      headers: [`Content-Type: multipart/alternative; boundary="${boundary}"`],
      lines: [...alternative, `--${boundary}--`],
    };
  }
  const name = `${random.pick(TOPICS).replace(/\W+/g, "-")}-${index}.pdf`;
  return {
    headers: [`Content-Type: multipart/mixed; boundary="${boundary}"`],
    lines: [
      `--${boundary}`,
      "Content-Type: text/plain; charset=UTF-8",
      "",
      plain,
      `--${boundary}`,
      `Content-Type: application/pdf; name="${name}"`,
      `Content-Disposition: attachment; filename="${name}"`,
      "Content-Transfer-Encoding: base64",
      "",
      attachmentData(random, random.int(2_000, 12_000)),
      `--${boundary}--`,
    ],
  };
}

/** `count` messages, oldest first; about four in ten reply within an earlier thread. */
export function generateCorpus({
  count,
  seed = 1,
  start = new Date(Date.UTC(2024, 0, 2, 8)),
}: CorpusOptions) {
  const random = new SeededRandom(seed);
  const people = Array.from({ length: 400 }, () => makePerson(random));
  const threads: Thread[] = [];
  const messages: CorpusMessage[] = [];
  let time = start.getTime();
  for (let index = 0; index < count; index++) {
    time += random.int(1, 90) * 60_000 + random.int(0, 59) * 1000;
    const date = new Date(time);
    const reply = threads.length > 0 && random.chance(0.4);
    const thread: Thread = reply
      ? (threads[threads.length - 1 - random.int(0, Math.min(threads.length, 300) - 1)] as Thread)
      : {
          subject: random.chance(0.08)
            ? random.pick(INTERNATIONAL_SUBJECTS)
            : `${random.pick(QUALIFIERS)}${random.pick(TOPICS)}`,
          ids: [],
          people: Array.from({ length: random.int(2, 5) }, () => random.pick(people)),
          lastBody: [],
        };
    if (!reply) threads.push(thread);
    const from = random.pick(thread.people);
    const recipients = thread.people.filter((person) => person !== from);
    const to = recipients.length > 0 ? recipients : [random.pick(people)];
    const messageId = `<${index.toString(36)}.${random.int(1e6, 9e6)}@${from.address.split("@")[1]}>`;
    const text = paragraphs(random);
    if (reply && thread.lastBody.length > 0) {
      text.push(`On ${rfc5322Date(new Date(time - 3_600_000))}, someone wrote:`);
      for (const line of thread.lastBody.slice(0, 6)) text.push(`> ${line}`);
    }
    text.push("-- ", from.name);
    const { headers: contentHeaders, lines } = body(random, text, index);
    const subject = reply ? `Re: ${thread.subject}` : thread.subject;
    const ccCount = random.chance(0.3) ? random.int(1, 3) : 0;
    const headers = [
      `Return-Path: <${from.address}>`,
      `Received: from mx${random.int(1, 9)}.${from.address.split("@")[1]} (mx.example.net [192.0.2.${random.int(1, 254)}])` +
        `\r\n\tby imap.example.net with ESMTPS id ${random.int(1e8, 9e8)}\r\n\tfor <${to[0]?.address}>; ${rfc5322Date(date)}`,
      `From: ${mailbox(from, random)}`,
      `To: ${to.map((person) => mailbox(person, random)).join(",\r\n ")}`,
      ...(ccCount > 0
        ? [`Cc: ${Array.from({ length: ccCount }, () => mailbox(random.pick(people), random)).join(", ")}`]
        : []),
      `Subject: ${headerText(subject)}`,
      `Date: ${rfc5322Date(date)}`,
      `Message-ID: ${messageId}`,
      ...(reply
        ? [`In-Reply-To: ${thread.ids.at(-1)}`, `References: ${thread.ids.slice(-10).join("\r\n ")}`]
        : []),
      "MIME-Version: 1.0",
      ...contentHeaders,
      `X-Mailer: ${random.pick(MAILERS)}`,
      ...(from.address.includes("lists.") ? [`List-Id: <team.${from.address.split("@")[1]}>`] : []),
    ];
    thread.ids.push(messageId);
    thread.lastBody = text.filter((line) => line !== "");
    messages.push({
      messageId,
      date,
      sender: from.address,
      raw: `${headers.join("\r\n")}\r\n\r\n${lines.join("\r\n")}\r\n`,
    });
  }
  return messages;
}

/** The asctime form of an mbox "From " line ("Tue Mar  5 08:00:00 2024"). */
function asctime(date: Date): string {
  return (
    `${DAYS[date.getUTCDay()]} ${MONTHS[date.getUTCMonth()]} ${String(date.getUTCDate()).padStart(2, " ")} ` +
    `${two(date.getUTCHours())}:${two(date.getUTCMinutes())}:${two(date.getUTCSeconds())} ${date.getUTCFullYear()}`
  );
}

/** One mbox file (mboxrd) of the messages, for `doveadm import` and other tools. */
export function toMbox(messages: readonly CorpusMessage[]): string {
  return messages
    .map((message) => {
      const lines = message.raw
        .replace(/\r\n$/, "")
        .split("\r\n")
        .map((line) => line.replace(/^(>*From )/, ">$1"));
      return `From ${message.sender} ${asctime(message.date)}\n${lines.join("\n")}\n\n`;
    })
    .join("");
}
