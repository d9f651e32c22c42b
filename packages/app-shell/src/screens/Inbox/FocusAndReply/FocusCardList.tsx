import { useLayoutEffect, useRef, useState, type ReactNode } from "react";

import type { EmailRow } from "@corvanta/core/models/emailRow";
import { useTheme } from "@corvanta/ui/theme";

import { threadKey } from "../FlaggedDock/flaggedThreadModel";
import { FocusCard, FOCUS_CARD_GAP, FOCUS_CARD_HEIGHT } from "./FocusCard";
import { visibleCards } from "./visibleCards";

interface FocusCardListProps {
  rows: readonly EmailRow[];
  texts: Readonly<Record<string, string>>;
  errors: Readonly<Record<string, string>>;
  onChangeText(key: string, text: string): void;
  onSend(row: EmailRow, text: string): Promise<boolean>;
  onPromote(row: EmailRow, text: string): void;
  /** What scrolls above the cards: the header and the banners. */
  top: ReactNode;
}

/** The cards in one scrolling column at most 800 wide, drawing only those near the screen. */
export function FocusCardList({
  rows,
  texts,
  errors,
  onChangeText,
  onSend,
  onPromote,
  top,
}: FocusCardListProps) {
  const theme = useTheme();
  const scroller = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ scrollTop: 0, height: 0, listTop: 0 });
  const measure = () => {
    const element = scroller.current;
    if (!element) return;
    setView({
      scrollTop: element.scrollTop,
      height: element.clientHeight,
      listTop: list.current?.offsetTop ?? 0,
    });
  };
  useLayoutEffect(() => {
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, []);
  const stride = FOCUS_CARD_HEIGHT + FOCUS_CARD_GAP;
  const range = visibleCards(rows.length, stride, view.scrollTop - view.listTop, view.height);
  return (
    <div
      ref={scroller}
      onScroll={measure}
      style={{ flex: 1, minHeight: 0, overflowY: "auto", position: "relative" }}
    >
      <div
        style={{
          maxWidth: 800,
          margin: "0 auto",
          padding: `0 ${theme.spacing[24]}px ${theme.spacing[24]}px`,
        }}
      >
        {top}
        <div
          ref={list}
          role="list"
          aria-label="Threads to reply to"
          style={{
            position: "relative",
            height: rows.length === 0 ? 0 : rows.length * stride - FOCUS_CARD_GAP,
          }}
        >
          {rows.slice(range.start, range.end).map((row, offset) => {
            const key = threadKey(row);
            return (
              <div
                key={key}
                role="listitem"
                style={{ position: "absolute", left: 0, right: 0, top: (range.start + offset) * stride }}
              >
                <FocusCard
                  row={row}
                  text={texts[key] ?? ""}
                  error={errors[key] ?? null}
                  onChangeText={(text) => onChangeText(key, text)}
                  onSend={(text) => onSend(row, text)}
                  onPromote={(text) => onPromote(row, text)}
                />
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
