import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { ImapClient, MAX_IMAP_LINE_OCTETS } from "@corvanta/core/adapters/imap";

import { HostHarness } from "../../testing/hostHarness";
import { startScriptedImapServer, type ScriptedReply } from "../../testing/scriptedImapServer";
import { installHostTransport } from "../shell";
import { createDesktopTcpTransport } from "./desktopTcpTransport";

let host: HostHarness;

beforeAll(() => {
  host = new HostHarness();
  installHostTransport(host);
});

afterAll(() => host?.close());

/** Settles `promise` into what a test compares: its value, or the rejection's text. */
const outcomeOf = (promise: Promise<unknown>): Promise<unknown> =>
  promise.then(
    (value) => ({ value }),
    (error: Error) => ({ error: error.message }),
  );

interface Case {
  what: string;
  /** Answers the command under test (matched by `command`); others get the defaults. */
  command: RegExp;
  reply: ScriptedReply;
  act(client: ImapClient): Promise<unknown>;
  expected: unknown;
  /** Whether the client is still usable afterwards. */
  usable: boolean;
}

const ENDLESS_CHUNK = "x".repeat(1024 * 1024);

const cases: Case[] = [
  {
    what: "a literal announced larger than any message",
    command: /^UID FETCH 7 /,
    reply: () => `* 1 FETCH (UID 7 BODY[] {9999999999}\r\nabc`,
    act: (client) => client.fetchBody(7),
    expected: {
      error: "IMAP protocol error: the server sent a literal of 9999999999 octets (limit 268435456)",
    },
    usable: false,
  },
  {
    what: "a line that never ends",
    command: /^UID FETCH 7 /,
    reply: (_tag, _command, socket) => {
      const send = (left: number): void => {
        if (left <= 0 || socket.destroyed) return;
        socket.write(ENDLESS_CHUNK, () => send(left - ENDLESS_CHUNK.length));
      };
      send(MAX_IMAP_LINE_OCTETS + 4 * ENDLESS_CHUNK.length);
      return "";
    },
    act: (client) => client.fetchBody(7),
    expected: {
      error: `IMAP protocol error: the server sent a line of more than ${MAX_IMAP_LINE_OCTETS} octets without CRLF`,
    },
    usable: false,
  },
  {
    what: "BYE in the middle of a command, the socket left open",
    command: /^UID FETCH 7 /,
    reply: () => "* BYE server shutting down\r\n",
    act: (client) => client.fetchBody(7),
    expected: { error: "IMAP server closed the session: BYE server shutting down" },
    usable: false,
  },
  {
    what: "a tagged NO whose text ends in braces",
    command: /^UID STORE /,
    reply: (tag) => `${tag} NO [ALERT] over quota {5}\r\n`,
    act: (client) => client.store([7], "+FLAGS", ["\\Seen"]),
    expected: { error: "IMAP STORE failed: NO [ALERT] over quota {5}" },
    usable: true,
  },
  {
    what: "an untagged OK whose text ends in braces before the reply",
    command: /^NOOP/,
    reply: (tag) => `* OK [ALERT] maintenance at {10}\r\n${tag} OK done\r\n`,
    act: (client) => client.noop(),
    expected: { value: undefined },
    usable: true,
  },
  {
    what: "a body answered for another UID",
    command: /^UID FETCH 7 /,
    reply: (tag) => `* 2 FETCH (UID 8 BODY[] {5}\r\nwrong)\r\n${tag} OK done\r\n`,
    act: (client) => client.fetchBody(7),
    expected: { value: "" },
    usable: true,
  },
  {
    what: "flags amid another client's changes",
    command: /^UID FETCH 5:6 /,
    reply: (tag) =>
      "* 4 EXISTS\r\n* 1 RECENT\r\n* 3 EXPUNGE\r\n* 2 FETCH (FLAGS (\\Deleted))\r\n" +
      "* 1 FETCH (UID 5 FLAGS (\\Seen))\r\n* 9 FETCH (UID 40 FLAGS (\\Flagged))\r\n" +
      `${tag} OK done\r\n`,
    act: (client) => client.fetchFlags([5, 6]),
    expected: { value: [{ uid: 5, flags: ["\\Seen"] }] },
    usable: true,
  },
  {
    what: "headers with an unsolicited flag update for the same UID",
    command: /^UID FETCH 5 /,
    reply: (tag) =>
      '* 1 FETCH (UID 5 RFC822.SIZE 12 FLAGS () BODY[HEADER.FIELDS (SUBJECT)] {15}\r\nSubject: a(b"\r\n\r\n)\r\n' +
      `* 1 FETCH (FLAGS (\\Seen) UID 5)\r\n${tag} OK done\r\n`,
    act: (client) => client.fetchHeaders([5]),
    expected: { value: [{ uid: 5, flags: ["\\Seen"], size: 12, headers: { subject: 'a(b"' } }] },
    usable: true,
  },
];

describe("a misbehaving server", () => {
  it.each(cases.map((c) => [c.what, c] as const))(
    "%s",
    async (_what, c) => {
      const server = await startScriptedImapServer((tag, command, socket) =>
        c.command.test(command) ? c.reply(tag, command, socket) : null,
      );
      const client = new ImapClient(createDesktopTcpTransport());
      try {
        await client.connect("127.0.0.1", server.port, false, "me", "pw");
        expect(await outcomeOf(c.act(client))).toEqual(c.expected);
        expect(client.connected).toBe(c.usable);
        if (c.usable) await expect(client.noop()).resolves.toBeUndefined();
        else await expect(client.noop()).rejects.toThrow();
      } finally {
        await client.logout();
        await server.stop();
      }
    },
    30_000,
  );
});
