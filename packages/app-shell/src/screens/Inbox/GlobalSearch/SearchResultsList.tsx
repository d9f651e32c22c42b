import { useCallback, useEffect, useMemo, useRef } from "react";

import type { Email } from "@corvanta/core/models/email";
import { useTheme } from "@corvanta/ui/theme";

import { avatarColorFor } from "../../../lib/accountAppearance";
import { useCommand, useShortcutScope } from "../../../shortcuts";
import { useInboxStore } from "../../../stores/inboxStore";
import { useSearchStore } from "../../../stores/searchStore";
import { MessageRow } from "../MessageList/MessageRow";
import { RowEnvironment } from "../MessageList/rowEnvironment";
import { RowStyleSheet } from "../MessageList/rowSheet";
import { ROW_HEIGHT } from "../MessageList/rowStyle";
import { VirtualRows } from "../MessageList/VirtualRows";
import type { MessageListItem } from "../MessageList/listItems";
import { resultItems, steppedIndex } from "./resultRows";
import { SearchNoResults } from "./SearchNoResults";
import { SearchResultsBanner } from "./SearchResultsBanner";

const store = () => useInboxStore.getState();
/** A row not laid out yet is found again after this long. */
const SCROLL_RETRY_MS = 80;

/** Selects a result and its thread, so the reading pane shows it. */
function selectResult(email: Email): void {
  useInboxStore.setState({ selectedEmailIds: [email.id], selectionAnchorId: email.id });
  store().setSelectedEmailId(email.id);
  store().selectThread(email.accountId, email.threadId);
}

function AccountStripe({ accountId }: { accountId: string }) {
  const override = useInboxStore(
    (state) => state.accounts.find((entry) => entry.account.id === accountId)?.account.color,
  );
  return (
    <div
      aria-hidden
      style={{
        position: "absolute",
        left: 0,
        top: 0,
        bottom: 0,
        width: 3,
        background: avatarColorFor(accountId, override),
      }}
    />
  );
}

function Spinner() {
  const theme = useTheme();
  return (
    <div
      role="progressbar"
      aria-label="Searching"
      style={{ flex: 1, display: "flex", alignItems: "center", justifyContent: "center" }}
    >
      <div
        style={{
          width: 20,
          height: 20,
          borderRadius: theme.radius.full,
          border: `2px solid ${theme.colors.borderSoft}`,
          borderTopColor: theme.colors.accent,
          animation: "corvanta-search-spin 800ms linear infinite",
        }}
      />
      <style>{"@keyframes corvanta-search-spin{to{transform:rotate(360deg)}}"}</style>
    </div>
  );
}

/** The results of the current search in place of the message list. */
export function SearchResultsList({ fullWidth }: { width?: number; fullWidth?: boolean }) {
  const theme = useTheme();
  const results = useSearchStore((state) => state.results);
  const isSearching = useSearchStore((state) => state.isSearching);
  const selectedEmailId = useInboxStore((state) => state.selectedEmailId);
  const listPaneActive = useInboxStore((state) => state.activePane === "list");
  const items = useMemo(() => resultItems(results ?? []), [results]);
  const itemsRef = useRef(items);
  useEffect(() => {
    itemsRef.current = items;
  }, [items]);
  const scroller = useRef<HTMLDivElement>(null);
  const retry = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(retry.current), []);

  const scrollToRow = useCallback((key: string, index: number) => {
    const element = scroller.current;
    if (!element) return;
    element.scrollTo({ top: Math.max(0, index * ROW_HEIGHT - element.clientHeight / 2 + ROW_HEIGHT / 2) });
    const focusRow = () =>
      (element.querySelector(`[data-key="${CSS.escape(key)}"] [role=option]`) as HTMLElement | null)?.focus();
    requestAnimationFrame(focusRow);
    clearTimeout(retry.current);
    retry.current = setTimeout(focusRow, SCROLL_RETRY_MS);
  }, []);

  const step = (direction: "up" | "down") => {
    const rows = itemsRef.current;
    const current = rows.findIndex(
      (item) => item.kind === "email" && item.email.id === store().selectedEmailId,
    );
    const index = steppedIndex(rows.length, current, direction);
    const item = rows[index];
    if (!item || item.kind !== "email") return;
    selectResult(item.email);
    scrollToRow(item.key, index);
  };
  const hasRows = () => itemsRef.current.length > 0;
  useShortcutScope("pane.list", listPaneActive);
  useCommand("list.next", () => step("down"), { when: hasRows });
  useCommand("list.prev", () => step("up"), { when: hasRows });

  const onPress = useCallback((email: Email) => {
    selectResult(email);
    if (store().readingPanePosition === "none") store().setListOnlyReaderOpen(true);
  }, []);

  const render = (item: MessageListItem, selected: boolean) =>
    item.kind === "email" ? (
      <div style={{ position: "relative" }}>
        <MessageRow email={item.email} selected={selected} onPress={onPress} />
        <AccountStripe accountId={item.email.accountId} />
      </div>
    ) : null;

  const settledEmpty = !isSearching && results !== null && results.length === 0;
  return (
    <section
      aria-label="Search results"
      onPointerEnter={() => store().setActivePane("list")}
      style={{
        flex: 1,
        minWidth: 0,
        display: "flex",
        flexDirection: "column",
        background: theme.colors.panel,
        ...(fullWidth ? { width: "100%" } : {}),
      }}
    >
      <RowStyleSheet />
      <SearchResultsBanner />
      {isSearching && items.length === 0 ? <Spinner /> : null}
      {settledEmpty ? <SearchNoResults /> : null}
      {items.length > 0 ? (
        <RowEnvironment>
          <VirtualRows
            scroller={scroller}
            items={items}
            isSelected={(item) => item.kind === "email" && item.email.id === selectedEmailId}
            render={render}
            footer={null}
            onNearEnd={noop}
            onViewable={noop}
          />
        </RowEnvironment>
      ) : null}
    </section>
  );
}

const noop = () => undefined;
