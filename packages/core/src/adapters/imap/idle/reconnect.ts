import { jitterMs } from "../../../utils/jitter";

const BASE_MS = 1_000;
const CAP_MS = 30_000;

/** The wait before reconnect attempt `attempt` (0 first): doubling from 1 s, at most 30 s. */
export function backoffScheduleMs(attempt: number): number {
  return Math.min(BASE_MS * 2 ** attempt, CAP_MS);
}

/** A delay moved by the shared jitter, so that accounts do not all reconnect together. */
export function jittered(delayMs: number, random: () => number = Math.random): number {
  return jitterMs(delayMs, random);
}
