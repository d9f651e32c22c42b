import { parseRawHeaderBlock } from "../../mail/rawHeaders";
import { toUtf8BinaryString } from "../../mail/utf8Binary";
import { binaryToBytes } from "../../utils/binaryString";
import { mapInTurns } from "../../utils/taskBudget";
import { AdapterError } from "../adapterError";
import { failedReplyError, ImapCommandError } from "./commandError";
import { appendedUid, copiedUids } from "./copyUid";
import { decodeMailboxName } from "./mailboxName";
import {
  parseEsearchAll,
  parseFetchResponse,
  parseFlags,
  parseListResponse,
  parseSearchNumbers,
  parseVanishedUids,
  type FetchFields,
  type ImapResponse,
  type ListEntry,
  type LiteralCapture,
} from "./parser";
import { compactUidSet, flagList, quoteMailbox } from "./syntax";

/**
 * A command: text segments with the literals between them
 * ([text, literal, text, …]); most commands are a single text.
 */
export type ImapCommand = readonly string[];

/** The connection as the operations see it. */
export interface CommandRunner {
  /**
   * Resolves with the untagged and continuation responses, then the tagged
   * reply. A pipelined command may be written before earlier pipelined ones
   * are answered: the untagged data it gets may then hold theirs too.
   */
  run(command: ImapCommand, options?: { pipelined?: boolean }): Promise<ImapResponse[]>;
  hasCapability(name: string): boolean;
  readonly state: SessionState;
  /** Takes the next literal of a FETCH item ("BINARY[2]") as bytes, until released. */
  captureLiteral(item: string): LiteralCapture;
  releaseCapture(capture: LiteralCapture): void;
}

export interface SessionState {
  selectedMailbox: string | null;
  /** The selected mailbox's UIDVALIDITY; 0 while none is selected. */
  selectedUidValidity: number;
  qresyncEnabled: boolean;
  qresyncRefused: boolean;
  qresyncActive: boolean;
}

export interface SelectOptions {
  condstore?: boolean;
  qresync?: { uidValidity: number; modSeq: bigint; knownUids?: readonly number[] };
}

export interface SelectResult {
  exists: number;
  unseen: number;
  uidValidity: number;
  uidNext: number;
  highestModSeq: bigint | null;
  vanished: number[];
  permanentFlags: string[];
}

export interface ImapFetchRow {
  uid: number;
  flags: string[];
  modSeq: bigint;
}

export interface ImapHeaderRow {
  uid: number;
  flags: string[];
  size: number;
  headers: Record<string, string>;
  internalDate?: string;
}

/** What a full fetch of one message brings: its headers, source and structure. */
export interface ImapFullMessage {
  header: ImapHeaderRow | undefined;
  source: string;
  bodystructure: string;
}

export type StoreAction = "+FLAGS" | "-FLAGS" | "FLAGS";

const HEADER_ITEMS =
  "(UID FLAGS RFC822.SIZE INTERNALDATE BODY.PEEK[HEADER.FIELDS (FROM TO CC BCC SUBJECT DATE MESSAGE-ID " +
  "IN-REPLY-TO REFERENCES CONTENT-TYPE LIST-UNSUBSCRIBE LIST-UNSUBSCRIBE-POST)])";

function tagged(responses: ImapResponse[]): ImapResponse {
  return responses[responses.length - 1] as ImapResponse;
}

function untagged(responses: ImapResponse[], command: string): ImapResponse[] {
  return responses.filter((r) => r.tag === "*" && r.command === command);
}

/**
 * The untagged FETCH responses of a reply that answer for the UIDs asked
 * (all when `asked` is null), one field map per UID with the fields of every
 * response for it. EXISTS, EXPUNGE or RECENT lines, and FETCH responses
 * without a UID or for another UID (another client's flag change), are no
 * part of the answer.
 */
/** Pipelined commands all see each other's FETCH data: each response is parsed once for all of them. */
const parsedFetches = new WeakMap<ImapResponse, FetchFields>();

function fetchFieldsOf(response: ImapResponse): FetchFields {
  let fields = parsedFetches.get(response);
  if (!fields) {
    fields = parseFetchResponse(response);
    parsedFetches.set(response, fields);
  }
  return fields;
}

const isFetchData = (response: ImapResponse): boolean =>
  response.tag === "*" && /^\d+$/.test(response.command) && /^FETCH\b/i.test(response.rest);

/** A large reply's FETCH data parsed across tasks, so it never holds a frame; `fetchRows` then finds it parsed. */
async function parseFetchDataInTurns(responses: ImapResponse[]): Promise<void> {
  await mapInTurns(responses.filter(isFetchData), fetchFieldsOf);
}

function fetchRows(responses: ImapResponse[], asked: ReadonlySet<number> | null): FetchFields[] {
  const rows = new Map<number, FetchFields>();
  for (const r of responses) {
    if (!isFetchData(r)) continue;
    const fields = fetchFieldsOf(r);
    const uid = /^\d+$/.test(fields.UID ?? "") ? Number(fields.UID) : null;
    if (uid === null || (asked !== null && !asked.has(uid))) continue;
    rows.set(uid, { ...rows.get(uid), ...fields });
  }
  return [...rows.values()];
}

/** The first of `keys` in the FETCH data for `uid`: empty when none of them came, null when nothing came for it. */
function itemOf(responses: ImapResponse[], uid: number, keys: readonly string[]): string | null {
  const rows = fetchRows(responses, new Set([uid]));
  for (const fields of rows) {
    const key = keys.find((candidate) => fields[candidate] !== undefined);
    if (key !== undefined) return fields[key] as string;
  }
  return rows.length > 0 ? "" : null;
}

/** A section's content for `uid`; null when nothing came for it, or the server had no content (NIL) to send. */
function sectionOf(responses: ImapResponse[], uid: number, key: string): string | null {
  return fetchRows(responses, new Set([uid])).find((fields) => fields[key] !== undefined)?.[key] ?? null;
}

/** A part number ("2.1") as a FETCH section names it: digits and dots only. */
function partSection(part: string): string {
  return part.replace(/[^0-9.]/g, "");
}

function headerKeyOf(fields: FetchFields): string | undefined {
  const keys = Object.keys(fields);
  return keys.find((key) => key.startsWith("BODY[HEADER.FIELDS")) ?? keys.find((key) => key === "BODY");
}

function headerRowOf(fields: FetchFields): ImapHeaderRow {
  const headerKey = headerKeyOf(fields);
  const row: ImapHeaderRow = {
    uid: Number(fields.UID ?? 0),
    flags: parseFlags(fields.FLAGS ?? "()"),
    size: Number(fields["RFC822.SIZE"] ?? 0),
    headers: headerKey === undefined ? {} : parseRawHeaderBlock(fields[headerKey] as string),
  };
  if (fields.INTERNALDATE !== undefined) row.internalDate = fields.INTERNALDATE;
  return row;
}

/** A fetched row as a full message; its headers are read when first asked for, which body hydration never does. */
function fullMessageOf(fields: FetchFields): ImapFullMessage {
  const hasHeader = headerKeyOf(fields) !== undefined;
  let header: ImapHeaderRow | undefined;
  return {
    get header() {
      if (hasHeader) header ??= headerRowOf(fields);
      return header;
    },
    source: (fields["BODY[]"] as string | undefined) ?? "",
    bodystructure: fields.BODYSTRUCTURE ?? "",
  };
}

function numberIn(text: string, pattern: RegExp): number {
  const match = pattern.exec(text);
  return match ? Number(match[1]) : 0;
}

/** The IMAP operations, over one connection; the client runs them one unit at a time. */
export class ImapSession {
  constructor(private readonly runner: CommandRunner) {}

  get selectedMailbox(): string | null {
    return this.runner.state.selectedMailbox;
  }

  /** Runs a command whose refusal the caller must hear of (a change, a fetch of many): anything but OK rejects. */
  private async runChanging(
    what: string,
    command: ImapCommand,
    options?: { pipelined?: boolean },
  ): Promise<ImapResponse[]> {
    const responses = await this.runner.run(command, options);
    const reply = tagged(responses);
    if (reply.command !== "OK") throw failedReplyError(what, reply);
    return responses;
  }

  async list(): Promise<ListEntry[]> {
    const specialUse = this.runner.hasCapability("SPECIAL-USE") ? " RETURN (SPECIAL-USE)" : "";
    const responses = await this.runner.run([`LIST "" "*"${specialUse}`]);
    return untagged(responses, "LIST").map((r) => {
      const entry = parseListResponse(r.rest);
      return { ...entry, name: decodeMailboxName(entry.name) };
    });
  }

  async status(mailbox: string): Promise<{ messages: number; unseen: number }> {
    const responses = await this.runner.run([`STATUS ${quoteMailbox(mailbox)} (MESSAGES UNSEEN)`]);
    const reply = untagged(responses, "STATUS")[0]?.rest ?? "";
    const items = reply.slice(reply.lastIndexOf("("));
    return { messages: numberIn(items, /MESSAGES (\d+)/i), unseen: numberIn(items, /UNSEEN (\d+)/i) };
  }

  async select(mailbox: string): Promise<{ exists: number; unseen: number }> {
    const { exists, unseen } = await this.selectMailbox(mailbox);
    return { exists, unseen };
  }

  /** The selected mailbox's UIDVALIDITY; 0 while none is selected. */
  get selectedUidValidity(): number {
    return this.runner.state.selectedUidValidity;
  }

  /** Selects `mailbox` unless it already is the selected one. */
  async ensureSelected(mailbox: string): Promise<void> {
    if (this.runner.state.selectedMailbox !== mailbox) await this.selectMailbox(mailbox);
  }

  async selectMailbox(mailbox: string, options: SelectOptions = {}): Promise<SelectResult> {
    const { state } = this.runner;
    const useQresync = options.qresync !== undefined && (await this.enableQresync());
    let parameter = "";
    if (useQresync && options.qresync) {
      const { uidValidity, modSeq, knownUids } = options.qresync;
      const known = knownUids && knownUids.length > 0 ? ` ${knownUids.join(",")}` : "";
      parameter = ` (QRESYNC (${uidValidity} ${modSeq}${known}))`;
    } else if ((options.condstore || options.qresync) && this.runner.hasCapability("CONDSTORE")) {
      parameter = " (CONDSTORE)";
    }
    // A failed SELECT leaves no mailbox selected; until the reply, none is known to be.
    state.selectedMailbox = null;
    state.selectedUidValidity = 0;
    state.qresyncActive = false;
    const responses = await this.runner.run([`SELECT ${quoteMailbox(mailbox)}${parameter}`]);
    const reply = tagged(responses);
    if (reply.command !== "OK") throw failedReplyError("IMAP SELECT", reply);
    const result = selectResultOf(responses);
    state.selectedMailbox = mailbox;
    state.selectedUidValidity = result.uidValidity;
    state.qresyncActive = useQresync;
    return result;
  }

  /** ENABLE QRESYNC once per connection; true only when the server confirmed it. */
  private async enableQresync(): Promise<boolean> {
    const { state } = this.runner;
    if (state.qresyncEnabled) return true;
    if (state.qresyncRefused || !this.runner.hasCapability("QRESYNC")) return false;
    try {
      const responses = await this.runner.run(["ENABLE QRESYNC"]);
      state.qresyncEnabled = untagged(responses, "ENABLED").some((r) => /(^|\s)QRESYNC(\s|$)/i.test(r.rest));
    } catch {
      state.qresyncEnabled = false;
    }
    state.qresyncRefused = !state.qresyncEnabled;
    return state.qresyncEnabled;
  }

  /** The UIDs that meet `criteria`. */
  async search(criteria = "ALL"): Promise<number[]> {
    // An extended answer names them as ranges: "1:20000", not twenty thousand numbers to send and read.
    const extended = this.runner.hasCapability("ESEARCH");
    const responses = await this.runner.run([`UID SEARCH ${extended ? "RETURN (ALL) " : ""}${criteria}`]);
    const own = tagged(responses).tag;
    for (const response of untagged(responses, "ESEARCH")) {
      const answer = parseEsearchAll(response.rest);
      if (answer.tag === null || answer.tag === own) return answer.uids;
    }
    const numbers: number[] = [];
    for (const response of untagged(responses, "SEARCH")) {
      for (const uid of parseSearchNumbers(response.rest)) numbers.push(uid);
    }
    return numbers;
  }

  uidSearchAll(): Promise<number[]> {
    return this.search("ALL");
  }

  async fetchFlags(uids: readonly number[]): Promise<Array<{ uid: number; flags: string[] }>> {
    if (uids.length === 0) return [];
    const responses = await this.runner.run([`UID FETCH ${compactUidSet(uids)} (UID FLAGS)`]);
    return fetchRows(responses, new Set(uids)).map((fields) => ({
      uid: Number(fields.UID ?? 0),
      flags: parseFlags(fields.FLAGS ?? "()"),
    }));
  }

  async fetchChangedSince(modSeq: bigint): Promise<{ changed: ImapFetchRow[]; vanished: number[] }> {
    if (!this.runner.hasCapability("CONDSTORE")) {
      throw new ImapCommandError(
        "IMAP BAD: CONDSTORE not advertised; caller must fall back",
        "BAD",
        "CONDSTORE not advertised",
      );
    }
    const vanishedParameter = this.runner.state.qresyncActive ? " VANISHED" : "";
    const responses = await this.runner.run([
      `UID FETCH 1:* (UID FLAGS MODSEQ) (CHANGEDSINCE ${modSeq}${vanishedParameter})`,
    ]);
    const vanished = untagged(responses, "VANISHED").flatMap((r) => parseVanishedUids(r.rest));
    const changed: ImapFetchRow[] = [];
    for (const fields of fetchRows(responses, null)) {
      const modSeq = fields.MODSEQ?.replace(/[()]/g, "").trim();
      // A row without a readable mod-sequence cannot advance the sync state.
      if (fields.UID === undefined || modSeq === undefined || !/^\d+$/.test(modSeq)) continue;
      changed.push({
        uid: Number(fields.UID),
        flags: parseFlags(fields.FLAGS ?? "()"),
        modSeq: BigInt(modSeq),
      });
    }
    return { changed, vanished };
  }

  async fetchHeaders(uids: readonly number[]): Promise<ImapHeaderRow[]> {
    if (uids.length === 0) return [];
    const responses = await this.runner.run([`UID FETCH ${compactUidSet(uids)} ${HEADER_ITEMS}`]);
    await parseFetchDataInTurns(responses);
    // A row without headers is a message expunged behind the client, which a server may still answer for.
    const rows = fetchRows(responses, new Set(uids)).filter((fields) => headerKeyOf(fields) !== undefined);
    return mapInTurns(rows, headerRowOf);
  }

  /**
   * Headers of the last `count` of `exists` messages, by position: the
   * newest page without listing every UID first. Only rows that carry the
   * headers count (another client's flag change may come as a FETCH too).
   */
  async fetchNewestHeaders(exists: number, count: number): Promise<ImapHeaderRow[]> {
    if (exists <= 0 || count <= 0) return [];
    const first = Math.max(1, exists - count + 1);
    const responses = await this.runner.run([`FETCH ${first}:${exists} ${HEADER_ITEMS}`]);
    return fetchRows(responses, null)
      .filter((fields) => headerKeyOf(fields) !== undefined)
      .map(headerRowOf);
  }

  /**
   * Headers, structure and the whole source of each UID in one command;
   * fetching never marks them seen. A UID the mailbox no longer holds has no
   * entry; a refused command rejects.
   */
  async fetchFullMessages(uids: readonly number[]): Promise<Map<number, ImapFullMessage>> {
    const found = new Map<number, ImapFullMessage>();
    if (uids.length === 0) return found;
    const items = `${HEADER_ITEMS.slice(0, -1)} BODYSTRUCTURE BODY.PEEK[])`;
    // Pipelined: other full-message fetches may be written behind it; their rows are told apart by UID.
    const responses = await this.runChanging("IMAP FETCH", [`UID FETCH ${compactUidSet(uids)} ${items}`], {
      pipelined: true,
    });
    for (const fields of fetchRows(responses, new Set(uids)))
      found.set(Number(fields.UID), fullMessageOf(fields));
    return found;
  }

  /** The whole message; fetching never marks it seen. */
  fetchBody(uid: number): Promise<string> {
    return this.fetchItem(uid, "BODY.PEEK[]", ["BODY[]", "BODY"]);
  }

  fetchBodystructure(uid: number): Promise<string> {
    return this.fetchItem(uid, "BODYSTRUCTURE", ["BODYSTRUCTURE"]);
  }

  /** One MIME part's bytes, still transfer-encoded, read as they arrive; fetching never marks the message seen. */
  async fetchPart(uid: number, part: string): Promise<Uint8Array> {
    const section = partSection(part);
    if (section === "") throw new Error(`fetchPart: invalid part number "${part}"`);
    const item = `BODY[${section}]`;
    return this.partBytes(uid, item, await this.fetchCaptured(uid, `BODY.PEEK[${section}]`, item));
  }

  /**
   * One MIME part with its transfer encoding undone by the server (RFC 3516):
   * a quarter fewer octets than base64 to carry, none to decode here, and
   * read straight into bytes as they arrive. Null where the server cannot:
   * it lacks BINARY, or refuses the part (an encoding it does not know,
   * content it cannot decode). Never marks the message seen.
   */
  async fetchDecodedPart(uid: number, part: string): Promise<Uint8Array | null> {
    const section = partSection(part);
    if (section === "") throw new Error(`fetchDecodedPart: invalid part number "${part}"`);
    if (!this.runner.hasCapability("BINARY")) return null;
    const item = `BINARY[${section}]`;
    const fetched = await this.fetchCaptured(uid, `BINARY.PEEK[${section}]`, item);
    if (tagged(fetched.responses).command !== "OK") return null;
    return this.partBytes(uid, item, fetched);
  }

  /**
   * Fetches `fetched` for `uid` with the literal of `item` read straight
   * into bytes. Only this command runs on the connection meanwhile, and a UID
   * FETCH of one message gets one response with the item: a captured literal
   * is its content.
   */
  private async fetchCaptured(
    uid: number,
    fetched: string,
    item: string,
  ): Promise<{ responses: ImapResponse[]; bytes: Uint8Array | null }> {
    const capture = this.runner.captureLiteral(item);
    try {
      const responses = await this.runner.run([`UID FETCH ${uid} (${fetched})`]);
      return { responses, bytes: capture.content ? await capture.content : null };
    } finally {
      this.runner.releaseCapture(capture);
    }
  }

  /** The part's bytes: captured, or as the server wrote them in another form (a quoted string). */
  private partBytes(
    uid: number,
    item: string,
    { responses, bytes }: { responses: ImapResponse[]; bytes: Uint8Array | null },
  ): Uint8Array {
    const content = this.partOf(uid, sectionOf(responses, uid, item));
    return bytes ?? binaryToBytes(content);
  }

  /** A part's content; a part the server sent nothing for is gone, not an empty file. */
  private partOf(uid: number, content: string | null): string {
    if (content !== null) return content;
    const mailbox = this.runner.state.selectedMailbox ?? "the selected mailbox";
    throw new AdapterError("gone", `IMAP: no message ${uid} in ${mailbox}`, { provider: "imap" });
  }

  private async fetchItem(uid: number, item: string, keys: readonly string[]): Promise<string> {
    return itemOf(await this.runner.run([`UID FETCH ${uid} (${item})`]), uid, keys) ?? "";
  }

  async store(uids: readonly number[], action: StoreAction, flags: readonly string[]): Promise<void> {
    if (uids.length === 0) return;
    await this.runChanging("IMAP STORE", [`UID STORE ${compactUidSet(uids)} ${action} ${flagList(flags)}`]);
  }

  /**
   * MOVE, else COPY, \Deleted and UID EXPUNGE of exactly these UIDs; each step
   * must succeed. Resolves with the copies' UIDs where the server reports them.
   */
  async move(uids: readonly number[], destination: string): Promise<Map<number, number>> {
    if (uids.length === 0) return new Map();
    const set = compactUidSet(uids);
    if (this.runner.hasCapability("MOVE")) {
      return copiedUids(
        await this.runChanging("IMAP MOVE", [`UID MOVE ${set} ${quoteMailbox(destination)}`]),
      );
    }
    if (!this.runner.hasCapability("UIDPLUS")) {
      throw new Error("IMAP server does not support MOVE or UIDPLUS; refusing unsafe bare EXPUNGE");
    }
    const copies = copiedUids(
      await this.runChanging("IMAP COPY", [`UID COPY ${set} ${quoteMailbox(destination)}`]),
    );
    await this.deleteExactly(uids);
    return copies;
  }

  async expunge(uids: readonly number[]): Promise<void> {
    if (uids.length === 0) return;
    if (!this.runner.hasCapability("UIDPLUS")) {
      throw new Error("IMAP server does not support UIDPLUS; refusing unsafe bare EXPUNGE");
    }
    await this.deleteExactly(uids);
  }

  private async deleteExactly(uids: readonly number[]): Promise<void> {
    await this.store(uids, "+FLAGS", ["\\Deleted"]);
    await this.runChanging("IMAP EXPUNGE", [`UID EXPUNGE ${compactUidSet(uids)}`]);
  }

  /**
   * Appends `message` (text, sent as UTF-8) to `mailbox`; resolves with the
   * new message's UID when the server reports it (APPENDUID, RFC 4315), else null.
   */
  async append(mailbox: string, message: string, flags: readonly string[] = []): Promise<number | null> {
    const payload = toUtf8BinaryString(message);
    const flagPart = flags.length > 0 ? ` ${flagList(flags)}` : "";
    const responses = await this.runChanging("APPEND", [
      `APPEND ${quoteMailbox(mailbox)}${flagPart} `,
      payload,
      "",
    ]);
    return appendedUid(responses);
  }

  async createMailbox(name: string): Promise<void> {
    await this.runChanging("IMAP CREATE", [`CREATE ${quoteMailbox(name)}`]);
  }

  async renameMailbox(from: string, to: string): Promise<void> {
    await this.runChanging("IMAP RENAME", [`RENAME ${quoteMailbox(from)} ${quoteMailbox(to)}`]);
  }

  async deleteMailbox(name: string): Promise<void> {
    await this.runChanging("IMAP DELETE", [`DELETE ${quoteMailbox(name)}`]);
  }

  async noop(): Promise<void> {
    await this.runner.run(["NOOP"]);
  }
}

function selectResultOf(responses: ImapResponse[]): SelectResult {
  const result: SelectResult = {
    exists: 0,
    unseen: 0,
    uidValidity: 0,
    uidNext: 0,
    highestModSeq: null,
    vanished: [],
    permanentFlags: [],
  };
  for (const response of responses) {
    if (response.tag !== "*") continue;
    if (/^\d+$/.test(response.command) && /^EXISTS\b/i.test(response.rest)) {
      result.exists = Number(response.command);
    } else if (response.command === "VANISHED") {
      // Appended one by one: a spread of a million UIDs overflows the stack.
      for (const uid of parseVanishedUids(response.rest)) result.vanished.push(uid);
    } else if (response.command === "OK") {
      const code = /^\[([A-Z]+)(?: ([^\]]*))?\]/i.exec(response.rest);
      const name = code?.[1]?.toUpperCase();
      const value = code?.[2] ?? "";
      if (name === "UIDVALIDITY") result.uidValidity = Number(value) || 0;
      else if (name === "UIDNEXT") result.uidNext = Number(value) || 0;
      else if (name === "UNSEEN") result.unseen = Number(value) || 0;
      else if (name === "HIGHESTMODSEQ" && /^\d+$/.test(value)) result.highestModSeq = BigInt(value);
      else if (name === "PERMANENTFLAGS") result.permanentFlags = parseFlags(value);
    }
  }
  return result;
}
