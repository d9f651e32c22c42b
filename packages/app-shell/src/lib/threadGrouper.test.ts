import { describe, expect, it } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import { email } from "../screens/Inbox/MessageList/listFixtures";
import { createThreadGrouper } from "./threadGrouper";
import { groupEmailsByThread } from "./threadGrouping";

const at = (minutes: number) => new Date(Date.UTC(2026, 2, 18, 10, 0) - minutes * 60_000);
const msg = (id: string, minutesAgo: number, threadId: string, patch: Partial<Email> = {}) =>
  email(id, at(minutesAgo), { threadId, from: { email: `${id}@example.com` }, ...patch });
const rsvp = (id: string, minutesAgo: number, threadId: string) =>
  msg(id, minutesAgo, threadId, { subject: "Accepted: Planning", bodyText: "", preview: "" });

interface Step {
  emails: readonly Email[];
  pool?: readonly Email[];
  expanded?: ReadonlySet<string>;
}

const NONE: ReadonlySet<string> = new Set();

/** Feeds the steps to one remembering grouping and compares each answer with a fresh grouping. */
function expectSameAsRebuild(steps: readonly Step[]) {
  const group = createThreadGrouper();
  for (const step of steps) {
    const expanded = step.expanded ?? NONE;
    expect(group(step.emails, expanded, step.pool)).toEqual(
      groupEmailsByThread(step.emails, expanded, step.pool),
    );
  }
}

const a1 = msg("a1", 1, "A");
const b1 = msg("b1", 2, "B");
const c1 = msg("c1", 3, "C");
const a2 = msg("a2", 4, "A");
const d1 = msg("d1", 5, "D");
const b0 = msg("b0", 0, "B");
const tie = msg("e1", 3, "E");
const d9Pool = [msg("d9", 60, "D")];
const a2Pool = [msg("a2", 4, "A", { isRead: false })];
const kPool = [msg("k", 0, "A")];
const r1 = rsvp("r1", 9, "R");
const [x, y] = [msg("x", 1, ""), msg("y", 2, "")];

describe("createThreadGrouper", () => {
  it.each<[string, Step[]]>([
    ["a thread split across pages", [{ emails: [a1, b1] }, { emails: [a1, b1, c1, a2, d1] }]],
    ["a newer message of an older thread arriving", [{ emails: [a1, b1] }, { emails: [a1, b1, c1, b0] }]],
    ["a tie in time keeps first appearance", [{ emails: [a1, c1] }, { emails: [a1, c1, tie] }]],
    ["a removal starts afresh", [{ emails: [a1, b1, c1] }, { emails: [a1, c1] }, { emails: [a1, c1, d1] }]],
    ["a message changed in place", [{ emails: [a1, b1] }, { emails: [a1, { ...b1, isRead: false }] }]],
    [
      "a changed message moving its thread to the top",
      [{ emails: [a1, b1, c1] }, { emails: [a1, b1, { ...c1, receivedAt: at(-3) }] }],
    ],
    ["another message in a changed one's place", [{ emails: [a1, b1] }, { emails: [a1, c1] }]],
    [
      "a thread's pool copies read again",
      [
        { emails: [a1, d1], pool: [...a2Pool, ...d9Pool] },
        { emails: [a1, d1], pool: [...a2Pool, { ...(d9Pool[0] as Email), isRead: false }] },
      ],
    ],
    [
      "a pool copy dropped while the folder holds the same message",
      [
        { emails: [a1, a2], pool: a2Pool },
        { emails: [a1, a2], pool: [] },
      ],
    ],
    [
      "the pool's copy of a thread new on the next page",
      [
        { emails: [a1], pool: d9Pool },
        { emails: [a1, d1], pool: d9Pool },
      ],
    ],
    [
      "the folder's copy arriving after the pool's",
      [
        { emails: [a1], pool: a2Pool },
        { emails: [a1, a2], pool: a2Pool },
      ],
    ],
    [
      "a pool copy newer than the folder's messages",
      [
        { emails: [b1], pool: [] },
        { emails: [b1], pool: [msg("b-1", -5, "B")] },
      ],
    ],
    [
      "a message the pool holds under another thread arriving in the folder",
      [
        { emails: [a1], pool: kPool },
        { emails: [a1, msg("k", 0, "B")], pool: kPool },
      ],
    ],
    [
      "a thread of automatic calendar replies only",
      [{ emails: [a1] }, { emails: [a1, r1] }, { emails: [a1, r1, msg("r2", 10, "R")] }],
    ],
    [
      "expanding and collapsing",
      [
        { emails: [a1, b1] },
        { emails: [a1, b1], expanded: new Set(["A"]) },
        { emails: [a1, b1, a2], expanded: new Set(["B"]) },
      ],
    ],
    ["the same message twice in a page", [{ emails: [a1] }, { emails: [a1, b1, msg("b1", 7, "B")] }]],
    ["messages without a thread id", [{ emails: [x] }, { emails: [x, y] }]],
  ])("%s gives the rows of a rebuild", (_name, steps) => {
    expectSameAsRebuild(steps);
  });

  it("keeps the rows of threads a page does not touch", () => {
    const group = createThreadGrouper();
    const [first] = group([a1, b1], NONE);
    const next = group([a1, b1, c1], NONE);
    expect(next[0]).toBe(first);
  });

  it("starts afresh after a grouping fault", () => {
    const group = createThreadGrouper();
    group([a1], NONE);
    const broken = { ...b1, attachments: null } as unknown as Email;
    expect(() => group([a1, broken], NONE)).toThrow();
    expect(group([a1, b1], NONE)).toEqual(groupEmailsByThread([a1, b1], NONE));
  });

  // Random pages, pool growth and refreshes, removals, changes in place and expansion, each answer checked against a rebuild.
  it.each(Array.from({ length: 24 }, (_, i) => i + 1))(
    "matches a rebuild through random changes (seed %i)",
    (seed) => {
      let s = seed * 2_654_435_761;
      const random = () => {
        s = (s + 0x6d2b79f5) | 0;
        let t = Math.imul(s ^ (s >>> 15), 1 | s);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
      };
      const pick = (n: number) => Math.floor(random() * n);
      const fresh = (n: number) =>
        msg(`m${n}`, pick(40), `t${pick(12)}`, {
          isRead: random() < 0.5,
          from: { email: `p${pick(5)}@x.test` },
        });
      let emails: Email[] = [];
      let pool: Email[] = [];
      let expanded: ReadonlySet<string> = NONE;
      let next = 0;
      const steps: Step[] = [];
      for (let i = 0; i < 40; i++) {
        const roll = random();
        if (roll < 0.5) emails = [...emails, ...Array.from({ length: 1 + pick(6) }, () => fresh(next++))];
        else if (roll < 0.7)
          pool = [
            ...pool,
            random() < 0.5 && emails.length > 0
              ? { ...(emails[pick(emails.length)] as Email) }
              : fresh(next++),
          ];
        else if (roll < 0.8 && emails.length > 0) emails = emails.filter((_, k) => k !== pick(emails.length));
        else if (roll < 0.85) expanded = new Set([`t${pick(12)}`, `t${pick(12)}`]);
        else if (roll < 0.9 && emails.length > 0)
          emails = [...emails, { ...(emails[pick(emails.length)] as Email), isRead: false }];
        else if (roll < 0.95 && emails.length > 0) {
          // A message changed in place: its flags, and sometimes its time.
          const k = pick(emails.length);
          const was = emails[k] as Email;
          const now = {
            ...was,
            isRead: !was.isRead,
            ...(random() < 0.5 ? { receivedAt: at(pick(40)) } : {}),
          };
          emails = emails.map((email, i) => (i === k ? now : email));
        } else {
          // One thread's pool copies read again: dropped where they were, fresh ones at the end.
          const thread = `t${pick(12)}`;
          const refreshed = pool.filter((copy) => copy.threadId === thread);
          pool = [
            ...pool.filter((copy) => copy.threadId !== thread),
            ...refreshed.filter(() => random() < 0.7).map((copy) => ({ ...copy, isRead: random() < 0.5 })),
          ];
        }
        steps.push({ emails, pool, expanded });
      }
      expectSameAsRebuild(steps);
    },
  );
});
