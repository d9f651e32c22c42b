import { MESSAGE_FONT_DEFS } from "@corvanta/core/rendering/messageFonts";
import { useTheme } from "@corvanta/ui/theme";

import { useThemeChoice } from "../../../lib/useThemeChoice";
import { useInboxStore } from "../../../stores/inboxStore";
import type { TimeFormat, WeekStart } from "../../../stores/inbox/settingsTypes";
import { SettingsGroup, SettingsRadioRow, SettingsSectionHeader } from "../shared/SettingsPrimitives";
import { StoreToggleRow } from "../shared/StoreToggleRow";
import { themeSwatchColors } from "./themeSwatches";

const TIME_FORMATS: readonly { key: TimeFormat; label: string; description: string }[] = [
  { key: "auto", label: "Automatic", description: "Follow this device." },
  { key: "12h", label: "12-hour", description: "1:30 PM" },
  { key: "24h", label: "24-hour", description: "13:30" },
];

const WEEK_STARTS: readonly { key: WeekStart; label: string }[] = [
  { key: "auto", label: "Automatic" },
  { key: "sunday", label: "Sunday" },
  { key: "monday", label: "Monday" },
  { key: "saturday", label: "Saturday" },
];

function Swatch({ id }: { id: string }) {
  const theme = useTheme();
  const { surface, accent } = themeSwatchColors(id);
  return (
    <span
      aria-hidden
      style={{
        display: "inline-flex",
        width: 36,
        height: 24,
        borderRadius: theme.radius.sm,
        overflow: "hidden",
        border: `1px solid ${theme.colors.border}`,
        flexShrink: 0,
      }}
    >
      <span style={{ flex: 2, background: surface }} />
      <span style={{ flex: 1, background: accent }} />
    </span>
  );
}

function ThemePicker() {
  const { current, choices, pick } = useThemeChoice();
  return (
    <SettingsGroup label="Theme">
      <div role="radiogroup" aria-label="Theme">
        {choices.map((choice) => (
          <SettingsRadioRow
            key={choice.id}
            label={choice.label}
            description={choice.description}
            selected={choice.id === current}
            onPress={() => pick(choice.id)}
          >
            <Swatch id={choice.id} />
          </SettingsRadioRow>
        ))}
      </div>
    </SettingsGroup>
  );
}

function ReadingFont() {
  const theme = useTheme();
  const font = useInboxStore((state) => state.messageFont);
  return (
    <SettingsGroup label="Reading font" description="Emails that specify their own font keep it.">
      <div role="radiogroup" aria-label="Reading font">
        {MESSAGE_FONT_DEFS.map((def) => (
          <SettingsRadioRow
            key={def.id}
            label={def.label}
            description={def.description}
            selected={font === def.id}
            onPress={() => useInboxStore.getState().setMessageFont(def.id)}
          >
            <span
              aria-hidden
              style={{
                fontFamily: def.cssStack,
                fontSize: theme.typography.sizes.title,
                color: theme.colors.text,
              }}
            >
              Aa
            </span>
          </SettingsRadioRow>
        ))}
      </div>
    </SettingsGroup>
  );
}

export function AppearanceSection() {
  const timeFormat = useInboxStore((state) => state.timeFormat);
  const weekStart = useInboxStore((state) => state.weekStart);
  return (
    <div>
      <SettingsSectionHeader title="Appearance" subtitle="Choose the theme Corvanta wears." />
      <ThemePicker />
      <SettingsGroup label="Message list">
        <StoreToggleRow label="Show sender logos" field="senderAvatars" />
        <StoreToggleRow label="Dark email backgrounds" field="darkEmailBackgrounds" />
      </SettingsGroup>
      <ReadingFont />
      <SettingsGroup label="Date & time">
        <div role="radiogroup" aria-label="Date & time">
          {TIME_FORMATS.map((option) => (
            <SettingsRadioRow
              key={option.key}
              label={option.label}
              description={option.description}
              selected={timeFormat === option.key}
              onPress={() => useInboxStore.getState().setTimeFormat(option.key)}
            />
          ))}
        </div>
      </SettingsGroup>
      <SettingsGroup label="Week starts on">
        <div role="radiogroup" aria-label="Week starts on">
          {WEEK_STARTS.map((option) => (
            <SettingsRadioRow
              key={option.key}
              label={option.label}
              selected={weekStart === option.key}
              onPress={() => useInboxStore.getState().setWeekStart(option.key)}
            />
          ))}
        </div>
      </SettingsGroup>
      <SettingsGroup label="Threads">
        <StoreToggleRow label="Group conversations into threads" field="threadingEnabled" />
      </SettingsGroup>
    </div>
  );
}
