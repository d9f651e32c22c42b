import { DEFAULT_SNOOZE_TIMES, isDefaultSnoozeTimes } from "@corvanta/core/utils/snoozeTimes";
import { useTheme } from "@corvanta/ui/theme";

import { useTimePrefs } from "../../../settings/timePrefsSync";
import { useInboxStore } from "../../../stores/inboxStore";
import {
  formatMinuteOfDay,
  SNOOZE_EDITOR_ROWS,
  stepMinuteOfDay,
  WEEKDAY_CHIPS,
  weekdaysFrom,
  withSnoozeField,
  type SnoozeDayField,
  type SnoozeEditorRow,
  type SnoozeTimeField,
} from "./snoozeTimesModel";
import { SettingsActionButton, SettingsFieldRow } from "./SettingsPrimitives";

// Each change starts from the store's set at that moment, so quick presses build on each other.
function commit(field: SnoozeTimeField | SnoozeDayField, value: (current: number) => number): void {
  const state = useInboxStore.getState();
  state.setSnoozeTimes(withSnoozeField(state.snoozeTimes, field, value(state.snoozeTimes[field])));
}

function StepButton({ label, glyph, onPress }: { label: string; glyph: string; onPress: () => void }) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onPress}
      style={{
        width: 28,
        height: 28,
        borderRadius: theme.radius.full,
        border: `1px solid ${theme.colors.border}`,
        background: "transparent",
        color: theme.colors.text,
        cursor: "pointer",
        fontSize: theme.typography.sizes.listTitle,
        lineHeight: 1,
      }}
    >
      {glyph}
    </button>
  );
}

function TimeStepper({ row, minute, hour12 }: { row: SnoozeEditorRow; minute: number; hour12: boolean }) {
  const theme = useTheme();
  return (
    <div style={{ display: "flex", alignItems: "center", gap: theme.spacing[8], flexShrink: 0 }}>
      <StepButton
        label={`${row.label}: 15 minutes earlier`}
        glyph="−"
        onPress={() => commit(row.time, (current) => stepMinuteOfDay(current, -1))}
      />
      <span
        aria-label={`${row.label} time`}
        style={{
          minWidth: 72,
          textAlign: "center",
          fontVariantNumeric: "tabular-nums",
          color: theme.colors.text,
        }}
      >
        {formatMinuteOfDay(minute, hour12)}
      </span>
      <StepButton
        label={`${row.label}: 15 minutes later`}
        glyph="+"
        onPress={() => commit(row.time, (current) => stepMinuteOfDay(current, 1))}
      />
    </div>
  );
}

function DayChips({
  row,
  field,
  day,
  weekStart,
}: {
  row: SnoozeEditorRow;
  field: SnoozeDayField;
  day: number;
  weekStart: number;
}) {
  const theme = useTheme();
  return (
    <div
      role="group"
      aria-label={`${row.label} day`}
      style={{ display: "flex", gap: theme.spacing[4], flexWrap: "wrap" }}
    >
      {weekdaysFrom(weekStart).map((weekday) => {
        const selected = weekday === day;
        const name = WEEKDAY_CHIPS[weekday] ?? "";
        return (
          <button
            key={weekday}
            type="button"
            aria-label={`${row.label}: ${name}`}
            aria-pressed={selected}
            onClick={() => commit(field, () => weekday)}
            style={{
              padding: `${theme.spacing[2]}px ${theme.spacing[8]}px`,
              borderRadius: theme.radius.pill,
              border: `1px solid ${selected ? theme.colors.accent : theme.colors.border}`,
              background: selected ? theme.colors.accentSoft : "transparent",
              color: selected ? theme.colors.accentDeep : theme.colors.text2,
              fontSize: theme.typography.sizes.msgMeta,
              cursor: "pointer",
            }}
          >
            {name}
          </button>
        );
      })}
    </div>
  );
}

/** The wake times of the snooze presets; every change stores the whole set at once. */
export function SnoozeTimesEditor() {
  const theme = useTheme();
  const times = useInboxStore((state) => state.snoozeTimes);
  const { hour12, weekStart } = useTimePrefs();
  return (
    <div>
      {SNOOZE_EDITOR_ROWS.map((row) => (
        <SettingsFieldRow
          key={row.time}
          label={row.label}
          description={
            row.day ? (
              <div style={{ display: "flex", flexDirection: "column", gap: theme.spacing[6] }}>
                <span>{row.description}</span>
                <DayChips row={row} field={row.day} day={times[row.day]} weekStart={weekStart} />
              </div>
            ) : undefined
          }
        >
          <TimeStepper row={row} minute={times[row.time]} hour12={hour12} />
        </SettingsFieldRow>
      ))}
      {isDefaultSnoozeTimes(times) ? null : (
        <div style={{ padding: `${theme.spacing[10]}px 0` }}>
          <SettingsActionButton
            label="Reset to defaults"
            onPress={() => useInboxStore.getState().setSnoozeTimes({ ...DEFAULT_SNOOZE_TIMES })}
          />
        </div>
      )}
    </div>
  );
}
