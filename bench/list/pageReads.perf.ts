// A scrolling list's page-ins, through the real host into an encrypted store
// of 10,000 and 100,000 indexed rows in one inbox: the read of a page of 200
// at the folder's top, after 5,000 rows and at its end; then the page's share
// of the list build (threads, separators, order) as a list grows to 5,000
// rows, with the grouping that remembers its rows beside a rebuild of all.
// Aim: each under 16 ms, and a page-in's build that does not grow with the list.
import { it } from "vitest";

import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { toFolderRow } from "../../packages/app-shell/src/hooks/folderRows";
import { createAccountThreadGroupers } from "../../packages/app-shell/src/lib/threadGrouper";
import { buildMessageListItems } from "../../packages/app-shell/src/screens/Inbox/MessageList/listItems";
import type { Email } from "../../packages/core/src/models/email";
import type { Database } from "../../packages/database/src/database";
import { openTestMailStore } from "../../packages/database/src/testing/mailStoreFixtures";
import { seedInboxes, spread, timed } from "../support/seededInbox";

const PAGE = 200;
const SIZES = [10_000, 100_000];
const LIST_ROWS = 5_000;

/** The cursor of a page that starts `depth` rows below the folder's top. */
async function cursorAfter(db: Database, depth: number) {
  const rows = await db.emails.listFolderRowsPage("a1", "INBOX", { limit: depth });
  const last = rows.at(-1);
  return { beforeReceivedAt: last?.sortReceivedAt ?? 0, beforeEmailId: last?.emailId ?? "" };
}

/** The list's emails after each page-in, read page by page through the host. */
async function pagesOfEmails(db: Database, rows: number): Promise<Email[][]> {
  const steps: Email[][] = [];
  let emails: Email[] = [];
  while (emails.length < rows) {
    const tail = emails.at(-1);
    const page = await db.emails.listFolderRowsPage("a1", "INBOX", {
      limit: PAGE,
      ...(tail ? { beforeReceivedAt: tail.receivedAt.getTime(), beforeEmailId: tail.id } : {}),
    });
    if (page.length === 0) break;
    emails = [
      ...emails,
      ...page.flatMap((entry) => {
        const row = toFolderRow(entry);
        return row.kind === "envelope" ? [row.email] : [];
      }),
    ];
    steps.push(emails);
  }
  return steps;
}

function buildOf(
  emails: readonly Email[],
  hydratedIds: ReadonlySet<string>,
  groupThreadsForAccount?: ReturnType<typeof createAccountThreadGroupers>,
) {
  return buildMessageListItems({
    emails,
    placeholders: [],
    threaded: true,
    unified: false,
    threadingForAccount: () => true,
    expandedThreadIdsForAccount: () => undefined,
    crossFolderPool: emails,
    ...(groupThreadsForAccount ? { groupThreadsForAccount } : {}),
    hydratedIds,
    sortDirection: "desc",
    now: new Date(1_700_000_000_000 + 200_000_000),
    weekStart: 1,
  });
}

const REPEATS = 7;

/** Each page-in's build, the median over REPEATS scrolls; the last ten are those over the longest list. */
function pageInBuilds(steps: readonly Email[][], remembering: boolean) {
  const perStep: number[][] = steps.map(() => []);
  const noIds: ReadonlySet<string> = new Set();
  for (let r = 0; r < REPEATS; r++) {
    const groupers = remembering ? createAccountThreadGroupers() : undefined;
    steps.forEach((emails, i) => {
      const start = performance.now();
      buildOf(emails, noIds, groupers);
      perStep[i]?.push(performance.now() - start);
    });
  }
  const medians = perStep.map((times) => spread(times).medianMs);
  return {
    ...spread(medians),
    lastTenMedianMs: spread(medians.slice(-10)).medianMs,
    worstMs: Math.max(...medians),
  };
}

it("page-ins of a scrolling list", async () => {
  for (const size of SIZES) {
    const host = new HostHarness();
    try {
      const { db } = await openTestMailStore(host);
      await seedInboxes(db, size, ["a1"]);
      for (const [where, depth] of [
        ["the top", 0],
        ["after 5,000 rows", 5_000],
        ["the end", size - PAGE],
      ] as const) {
        const cursor = depth === 0 ? {} : await cursorAfter(db, depth);
        await timed(`listFolderRowsPage of 200 at ${where}`, size, () =>
          db.emails.listFolderRowsPage("a1", "INBOX", { limit: PAGE, ...cursor }),
        );
      }
      const steps = await pagesOfEmails(db, LIST_ROWS);
      // Warm both paths before measuring either.
      pageInBuilds(steps.slice(0, 5), true);
      pageInBuilds(steps.slice(0, 5), false);
      for (const remembering of [true, false]) {
        console.log(
          JSON.stringify({
            name: `list build per page-in up to ${LIST_ROWS} rows, ${remembering ? "remembering grouping" : "rebuilt"}`,
            indexedRows: size,
            pageIns: steps.length,
            ...pageInBuilds(steps, remembering),
            aimMs: 16,
          }),
        );
      }
    } finally {
      await host.close();
    }
  }
});
