import { parseVanishedUids, type ImapResponse } from "./parser";

const COPYUID = /\[COPYUID \d+ ([\d:,]+) ([\d:,]+)\]/i;

/**
 * Source UID to the UID of its copy, from the COPYUID code (RFC 4315) of a
 * COPY or MOVE reply; empty when the server gave none.
 */
export function copiedUids(responses: readonly ImapResponse[]): Map<number, number> {
  const copies = new Map<number, number>();
  for (const response of responses) {
    if (response.command !== "OK") continue;
    const match = COPYUID.exec(response.rest);
    if (!match) continue;
    const sources = parseVanishedUids(match[1] as string);
    const targets = parseVanishedUids(match[2] as string);
    if (sources.length !== targets.length) continue;
    sources.forEach((uid, index) => copies.set(uid, targets[index] as number));
  }
  return copies;
}

const APPENDUID = /\[APPENDUID \d+ (\d+)\]/i;

/** The UID of an appended message from the APPENDUID code of the APPEND reply, else null. */
export function appendedUid(responses: readonly ImapResponse[]): number | null {
  for (const response of responses) {
    const match = response.command === "OK" ? APPENDUID.exec(response.rest) : null;
    if (match) return Number(match[1]);
  }
  return null;
}
