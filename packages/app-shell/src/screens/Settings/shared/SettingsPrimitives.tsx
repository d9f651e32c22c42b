import { useState, type CSSProperties, type ReactNode } from "react";

import { LetterpressSwitch, RadioDot } from "@corvanta/ui/components";
import { cardShadow, useTheme } from "@corvanta/ui/theme";

export function SettingsSectionHeader({
  title,
  subtitle,
  compact = false,
}: {
  title: string;
  subtitle?: string;
  compact?: boolean;
}) {
  const theme = useTheme();
  return (
    <header style={{ marginBottom: compact ? theme.spacing[12] : theme.spacing[20] }}>
      <h2
        style={{
          margin: 0,
          fontFamily: theme.typography.families.serif,
          fontSize: compact ? theme.typography.sizes.subject : theme.typography.sizes.hero,
          fontWeight: theme.typography.weights.semibold,
          color: theme.colors.text,
        }}
      >
        {title}
      </h2>
      {subtitle ? (
        <p
          style={{
            margin: `${theme.spacing[4]}px 0 0`,
            color: theme.colors.text3,
            fontSize: theme.typography.sizes.body,
          }}
        >
          {subtitle}
        </p>
      ) : null}
    </header>
  );
}

export function SettingsGroup({
  label,
  description,
  children,
  style,
}: {
  label?: string;
  description?: string;
  children?: ReactNode;
  style?: CSSProperties;
}) {
  const theme = useTheme();
  return (
    <section aria-label={label} style={{ marginBottom: theme.spacing[20], ...style }}>
      {label ? (
        <h3
          style={{
            margin: `0 0 ${theme.spacing[4]}px`,
            fontSize: theme.typography.sizes.msgMeta,
            fontWeight: theme.typography.weights.semibold,
            letterSpacing: 0.6,
            textTransform: "uppercase",
            color: theme.colors.text3,
          }}
        >
          {label}
        </h3>
      ) : null}
      {description ? (
        <p
          style={{
            margin: `0 0 ${theme.spacing[8]}px`,
            color: theme.colors.text3,
            fontSize: theme.typography.sizes.msgMeta,
          }}
        >
          {description}
        </p>
      ) : null}
      <div
        style={{
          background: theme.colors.readBg,
          border: `1px solid ${theme.colors.borderSoft}`,
          borderRadius: theme.radius.lg,
          padding: `${theme.spacing[4]}px ${theme.spacing[16]}px`,
          ...cardShadow("low"),
        }}
      >
        {children}
      </div>
    </section>
  );
}

export interface SettingsFieldRowProps {
  label: string;
  description?: ReactNode;
  children?: ReactNode;
  leading?: ReactNode;
  onPress?: () => void;
  disabled?: boolean;
  selected?: boolean;
  style?: CSSProperties;
  /** The row's role when it is pressable ("button" unless a choice row says otherwise). */
  role?: "button" | "radio";
}

/** One row: leading mark, label and description, trailing controls; a hairline under it. */
export function SettingsFieldRow({
  label,
  description,
  children,
  leading,
  onPress,
  disabled = false,
  selected = false,
  style,
  role = "button",
}: SettingsFieldRowProps) {
  const theme = useTheme();
  const [hovered, setHovered] = useState(false);
  const pressable = onPress !== undefined;
  const band = selected
    ? theme.colors.accentSoft
    : pressable && hovered && !disabled
      ? theme.colors.hover
      : "transparent";
  const text = (
    <div style={{ flex: 1, minWidth: 0 }}>
      <div
        style={{
          fontSize: theme.typography.sizes.body,
          fontWeight: theme.typography.weights.medium,
          color: theme.colors.text,
        }}
      >
        {label}
      </div>
      {description ? (
        <div style={{ marginTop: 2, fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3 }}>
          {description}
        </div>
      ) : null}
    </div>
  );
  const rowStyle: CSSProperties = {
    display: "flex",
    alignItems: "center",
    gap: theme.spacing[12],
    // The band reaches past the text on both sides so the text itself never moves.
    margin: `0 -${theme.spacing[8]}px`,
    padding: `${theme.spacing[10]}px ${theme.spacing[8]}px`,
    borderRadius: theme.radius.md,
    background: band,
    opacity: disabled ? 0.5 : 1,
    ...style,
  };
  return (
    <div data-settings-row style={{ borderBottom: `1px solid ${theme.colors.borderSoft}` }}>
      {pressable ? (
        <div
          role={role}
          tabIndex={disabled ? -1 : 0}
          aria-disabled={disabled || undefined}
          aria-checked={role === "radio" ? selected : undefined}
          aria-label={label}
          onClick={disabled ? undefined : onPress}
          onKeyDown={(event) => {
            if (disabled || (event.key !== "Enter" && event.key !== " ")) return;
            event.preventDefault();
            onPress();
          }}
          onMouseEnter={() => setHovered(true)}
          onMouseLeave={() => setHovered(false)}
          style={{ ...rowStyle, cursor: disabled ? "default" : "pointer" }}
        >
          {leading}
          {text}
          {children}
        </div>
      ) : (
        <div style={rowStyle}>
          {leading}
          {text}
          {children}
        </div>
      )}
    </div>
  );
}

export function SettingsToggleRow({
  label,
  description,
  value,
  onChange,
  disabled = false,
}: {
  label: string;
  description?: ReactNode;
  value: boolean;
  onChange: (value: boolean) => void;
  disabled?: boolean;
}) {
  return (
    <SettingsFieldRow label={label} description={description} disabled={disabled}>
      <LetterpressSwitch value={value} onValueChange={onChange} disabled={disabled} aria-label={label} />
    </SettingsFieldRow>
  );
}

export function SettingsRadioRow({
  label,
  description,
  selected,
  onPress,
  children,
}: {
  label: string;
  description?: ReactNode;
  selected: boolean;
  onPress: () => void;
  /** A trailing picture of the choice (a swatch, a sample). */
  children?: ReactNode;
}) {
  return (
    <SettingsFieldRow
      role="radio"
      label={label}
      description={description}
      selected={selected}
      onPress={onPress}
      leading={<RadioDot selected={selected} />}
    >
      {children}
    </SettingsFieldRow>
  );
}

export type SettingsActionVariant = "default" | "primary" | "destructive" | "success";

export interface SettingsActionButtonProps {
  label: ReactNode;
  onPress: () => void;
  variant?: SettingsActionVariant;
  disabled?: boolean;
  fullWidth?: boolean;
  minWidth?: number;
  numberOfLines?: number;
  /** The accessible name when the label is not plain text. */
  accessibilityLabel?: string;
  busy?: boolean;
}

export function SettingsActionButton({
  label,
  onPress,
  variant = "default",
  disabled = false,
  fullWidth = false,
  minWidth,
  numberOfLines = 1,
  accessibilityLabel,
  busy = false,
}: SettingsActionButtonProps) {
  const theme = useTheme();
  const tint =
    variant === "primary"
      ? theme.colors.accent
      : variant === "destructive"
        ? theme.colors.danger
        : variant === "success"
          ? theme.colors.success
          : null;
  return (
    <button
      type="button"
      onClick={disabled || busy ? undefined : onPress}
      disabled={disabled}
      aria-busy={busy || undefined}
      aria-label={accessibilityLabel}
      style={{
        width: fullWidth ? "100%" : undefined,
        minWidth,
        padding: `${theme.spacing[6]}px ${theme.spacing[14]}px`,
        borderRadius: theme.radius.md,
        border: `1px solid ${tint ?? theme.colors.border}`,
        background: variant === "primary" ? theme.colors.accent : "transparent",
        color: variant === "primary" ? theme.colors.onAccent : (tint ?? theme.colors.text),
        fontSize: theme.typography.sizes.body,
        fontWeight: theme.typography.weights.semibold,
        cursor: disabled || busy ? "default" : "pointer",
        // Busy keeps full contrast; only a disabled button is dimmed.
        opacity: disabled && !busy ? 0.5 : 1,
        whiteSpace: numberOfLines === 1 ? "nowrap" : "normal",
        flexShrink: 0,
      }}
    >
      {label}
    </button>
  );
}

export interface SegmentOption<K extends string> {
  key: K;
  label: string;
}

export function SettingsSegmentedControl<K extends string>({
  options,
  active,
  onChange,
  stretch = false,
  "aria-label": groupLabel,
}: {
  options: readonly SegmentOption<K>[];
  active: K;
  onChange: (key: K) => void;
  stretch?: boolean;
  "aria-label"?: string;
}) {
  const theme = useTheme();
  return (
    <div
      role="radiogroup"
      aria-label={groupLabel}
      style={{
        display: stretch ? "flex" : "inline-flex",
        width: stretch ? "100%" : undefined,
        padding: 2,
        gap: 2,
        borderRadius: theme.radius.pill,
        background: theme.colors.panelAlt,
        flexShrink: 0,
      }}
    >
      {options.map((option) => {
        const selected = option.key === active;
        return (
          <button
            key={option.key}
            type="button"
            role="radio"
            aria-checked={selected}
            onClick={() => onChange(option.key)}
            style={{
              flex: stretch ? 1 : undefined,
              whiteSpace: "nowrap",
              padding: `${theme.spacing[4]}px ${theme.spacing[12]}px`,
              border: "none",
              borderRadius: theme.radius.pill,
              background: selected ? theme.colors.readBg : "transparent",
              color: selected ? theme.colors.text : theme.colors.text3,
              fontSize: theme.typography.sizes.msgMeta,
              fontWeight: selected ? theme.typography.weights.semibold : theme.typography.weights.regular,
              cursor: "pointer",
              ...(selected ? cardShadow("low") : {}),
            }}
          >
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
