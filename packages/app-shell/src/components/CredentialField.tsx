import { forwardRef, useState, type KeyboardEvent } from "react";

import { noFocusRingStyle, useTheme } from "@corvanta/ui/theme";

import { credentialInputBehavior, type CredentialFieldPurpose } from "./credentialPurpose";

export interface CredentialFieldProps {
  label: string;
  value: string;
  onChangeText: (text: string) => void;
  purpose?: CredentialFieldPurpose;
  placeholder?: string;
  autoFocus?: boolean;
  editable?: boolean;
  error?: boolean;
  returnKeyType?: "done" | "go" | "next" | "search" | "send";
  onSubmitEditing?: () => void;
  onEndEditing?: () => void;
  onBlur?: () => void;
  /** Shows a secret in clear, without the Show/Hide toggle. */
  alwaysVisible?: boolean;
  monospace?: boolean;
  labelWidth?: number;
}

/** A labelled input row of the sign-in and account forms. */
export const CredentialField = forwardRef<HTMLInputElement, CredentialFieldProps>(function CredentialField(
  {
    label,
    value,
    onChangeText,
    purpose = "text",
    placeholder,
    autoFocus,
    editable = true,
    error,
    returnKeyType,
    onSubmitEditing,
    onEndEditing,
    onBlur,
    alwaysVisible,
    monospace,
    labelWidth = 112,
  },
  ref,
) {
  const theme = useTheme();
  const behavior = credentialInputBehavior(purpose);
  const [focused, setFocused] = useState(false);
  const [revealed, setRevealed] = useState(false);
  const masked = behavior.secret && !alwaysVisible;
  const edge = error ? theme.colors.danger : focused ? theme.colors.accent : theme.colors.borderSoft;
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") onSubmitEditing?.();
  };
  return (
    <label
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[8],
        borderBottom: `1px solid ${edge}`,
        padding: `${theme.spacing[8]}px 0`,
      }}
    >
      <span
        style={{
          width: labelWidth,
          flexShrink: 0,
          color: theme.colors.text2,
          fontSize: theme.typography.sizes.body,
        }}
      >
        {label}
      </span>
      <input
        ref={ref}
        aria-label={label}
        aria-invalid={error || undefined}
        value={value}
        onChange={(event) => onChangeText(event.target.value)}
        type={
          masked ? (revealed ? "text" : "password") : behavior.type === "password" ? "text" : behavior.type
        }
        inputMode={behavior.inputMode}
        autoComplete={behavior.autoComplete}
        autoCapitalize="none"
        autoCorrect="off"
        spellCheck={false}
        enterKeyHint={returnKeyType}
        placeholder={placeholder}
        autoFocus={autoFocus}
        readOnly={!editable}
        onKeyDown={onKeyDown}
        onFocus={() => setFocused(true)}
        onBlur={() => {
          setFocused(false);
          onEndEditing?.();
          onBlur?.();
        }}
        style={{
          ...noFocusRingStyle,
          flex: 1,
          minWidth: 0,
          border: "none",
          background: "transparent",
          color: theme.colors.text,
          fontSize: theme.typography.sizes.body,
          fontFamily: (monospace ?? behavior.monospace) ? "monospace" : theme.typography.families.sans,
        }}
      />
      {masked ? (
        <button
          type="button"
          aria-label={revealed ? "Hide password" : "Show password"}
          onClick={(event) => {
            event.preventDefault();
            setRevealed((shown) => !shown);
          }}
          style={{
            border: "none",
            background: "transparent",
            color: theme.colors.accent,
            fontSize: theme.typography.sizes.caption,
            fontWeight: theme.typography.weights.semibold,
            cursor: "pointer",
          }}
        >
          {revealed ? "Hide" : "Show"}
        </button>
      ) : null}
    </label>
  );
});
