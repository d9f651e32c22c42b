import { useState } from "react";

import { resolveHour12 } from "@corvanta/core/utils/timePrefs";
import { useTheme } from "@corvanta/ui/theme";

import { deleteOutboxRow, sendOutboxRowAgain } from "../../../hooks/outboxRowActions";
import { useOutboxRows } from "../../../hooks/useOutboxRows";
import { useInboxStore } from "../../../stores/inboxStore";
import { OutboxList } from "./OutboxList";
import { OutboxReader } from "./OutboxReader";
import { effectiveSelection } from "./outboxModel";

/** The outgoing mail still waiting, with the selected message beside the list. */
export function OutboxScreen() {
  const theme = useTheme();
  const rows = useOutboxRows();
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const [chosen, setChosen] = useState<number | null>(null);
  const selectedId = effectiveSelection(rows, chosen);
  const selected = rows.find((row) => row.id === selectedId) ?? null;
  return (
    <div
      data-testid="outbox-screen"
      style={{ flex: 1, minWidth: 0, display: "flex", background: theme.colors.bg }}
    >
      <OutboxList rows={rows} selectedId={selectedId} hour12={hour12} onSelect={setChosen} />
      {selected ? (
        <OutboxReader
          row={selected}
          hour12={hour12}
          onSendAgain={(row) => void sendOutboxRowAgain(row)}
          onDelete={(row) => void deleteOutboxRow(row)}
        />
      ) : (
        <div style={{ flex: 1, background: theme.colors.readBg }} />
      )}
    </div>
  );
}
